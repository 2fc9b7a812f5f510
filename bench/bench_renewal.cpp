// Renewal: Renew on the real window, offscreen, count range 5 to 5 (20 items,
// 40 controls), pictures of 100 x 100 pixels in 24 bits, 200 renewals.
// Floor: decoding the same 20 picture files with Qt's image reader alone,
// measured interleaved with the renewals. Goal: at most 1.4 times the floor.
// The repaint that follows each renewal is timed apart and reported without
// a goal.

#include "BenchSupport.h"
#include "BenchWindow.h"

#include "support/DialogAnswerer.h"
#include "support/TestText.h"

#include "UnitPelvarin05.h"
#include "toolkit/ApplicationSetup.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <exception>

namespace {
constexpr int Renewals = 200;
// Untimed rounds of renewal, repaint and decoding run before any sample is taken, so first-run
// costs stay out of the medians.
constexpr int WarmUp = 20;
constexpr int Pictures = 20;
constexpr int PictureSide = 100;
constexpr double Goal = 1.4;
} // namespace

int main(int argc, char *argv[])
{
    bench::prepareBenchProcess();
    QApplication application(argc, argv);
    toolkit::prepareApplication(application);
    const testing::TempCwd folder;
    const QStringList pictures = bench::writePictureKind(QStringLiteral("いろいろ"), Pictures, PictureSide, PictureSide);
    testing::DialogAnswerer guard;
    guard.setFallback(bench::endRunOnBox);
    bench::Report report;

    try {
        TFormPelvarin05 window;
        if (!bench::showAndWait(window))
            qFatal("the window was not exposed");
        bench::setCountRange(window, 5, 5);
        bench::settle();
        // With 20 pictures the expected count is 2 * 20 = 40; any other count stops the run before
        // anything is timed.
        if (bench::itemCount(window) != 2 * Pictures)
            qFatal("count range 5 to 5 gave %d items", bench::itemCount(window));

        // Reads each picture file fully with a fresh reader; a null image stops the run, so a
        // failed decode cannot pass as a fast floor.
        auto decodeFloor = [&] {
            for (const QString &path : pictures) {
                QImageReader reader(path);
                if (reader.read().isNull())
                    qFatal("the image reader failed on %s", qPrintable(path));
            }
        };
        for (int i = 0; i < WarmUp; ++i) {
            window.Renew(nullptr);
            bench::settle();
            decodeFloor();
        }

        std::vector<double> renewal;
        std::vector<double> withRepaint;
        std::vector<double> floor;
        for (int i = 0; i < Renewals; ++i) {
            bench::alternate(
                i,
                [&] {
                    // Renew is timed on its own, then the settle that paints its result is timed
                    // separately, so the renewal figure leaves the repaint out.
                    const double renew = bench::millisecondsOf([&] { window.Renew(nullptr); });
                    const double repaint = bench::millisecondsOf([] { bench::settle(); });
                    renewal.push_back(renew);
                    // The second series adds both parts, for example 3.0 ms renewing plus 1.5 ms
                    // repainting gives 4.5 ms.
                    withRepaint.push_back(renew + repaint);
                },
                [&] { floor.push_back(bench::millisecondsOf(decodeFloor)); });
        }
        // The last timed renewal must still leave 40 items, or the timings did not measure the
        // same window.
        if (bench::itemCount(window) != 2 * Pictures)
            qFatal("the last renewal left %d items", bench::itemCount(window));

        const double floorMedian = bench::median(floor);
        report.add(bench::ratioFigure("renewal (Renew, 20 items)", bench::median(renewal), floorMedian, Goal));
        // A goal of 0 reports this ratio against the same floor without judging it.
        report.add(bench::ratioFigure("renewal with repaint", bench::median(withRepaint), floorMedian, 0));
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench_renewal: %s\n", failure.what());
        // A thrown exception ends the run with status 2 instead of the report's own status.
        return 2;
    }
    return report.exitStatus();
}
