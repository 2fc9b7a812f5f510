// The sheet-set program's path: a set of sheets with their keys, each sheet
// made by the window from its seed and streamed into a PDF, against a floor
// measured in the same run: the window's own renewal and sheet image, plus
// two lossless pages of that image encoded into a PDF, per sheet.
// Figures: time per sheet for sets of 10 and 40 (goal: at most 1.5 x the
// floor), the 40-sheet set per sheet against the 10-sheet one (linear: goal
// at most 1.2 x), and the resident set after 200 sheets against the one after
// the first 20 (goal: at most 2 MB more).

#include "BenchSupport.h"
#include "BenchWindow.h"

#include "support/DialogAnswerer.h"
#include "support/TestText.h"

#include "UnitPelvarin05.h"
#include "generation/Clock.h"
#include "sheets/SheetDocument.h"
#include "sheets/SheetMaker.h"
#include "sheets/SheetSeeds.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Controls.h"

#include <QApplication>
#include <QPageSize>
#include <QTemporaryFile>

#include <exception>
#include <functional>
#include <vector>

namespace {
constexpr int Rounds = 5;
constexpr double Goal = 1.5;
constexpr double LinearGoal = 1.2;
constexpr double GoalBytes = 2.0 * 1024 * 1024;

// A set of sheets with keys, as the program makes it, into a temporary PDF.
// With perSheet, runs it after each sheet's key.
void makeSet(sheets::SheetMaker &maker, int count, const std::function<void(int)> &perSheet = {})
{
    QTemporaryFile file;
    if (!file.open())
        qFatal("no temporary file");
    sheets::SheetDocument document(&file, sheets::filePageSetup(QPageSize(QPageSize::A4)), QStringLiteral("ペルバリン"));
    for (int i = 0; i < count; ++i)
        document.addPage(maker.sheet(sheets::sheetSeed(1000, std::uint64_t(i))), QStringLiteral("No."));
    for (int i = 0; i < count; ++i) {
        QImage key = maker.sheet(sheets::sheetSeed(1000, std::uint64_t(i)));
        maker.writeAnswers(key, sheets::sheetKey(maker.report()));
        document.addPage(key, QStringLiteral("No."));
        if (perSheet)
            perSheet(i + 1);
    }
    document.finish();
}

// The floor: per sheet one renewal of the window and its sheet image, and two
// lossless pages of it, into a temporary PDF.
void floorSet(TFormPelvarin05 &window, int count)
{
    QTemporaryFile file;
    if (!file.open())
        qFatal("no temporary file");
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t seed = sheets::sheetSeed(1000, std::uint64_t(i));
        generation::setClockSource([seed] { return seed; });
        window.Renew(nullptr);
        const QImage image = window.sheetImage();
        // Qt's PDF engine writes an image it has written before (the same
        // cache key) only once and refers to it again. The second page draws
        // the same pixels as an image of their own, not copied, so that both
        // pages are encoded, as a sheet and its key are.
        const QImage again(image.constBits(), image.width(), image.height(), image.bytesPerLine(), image.format());
        for (const QImage *page : {&image, &again}) {
            if (i > 0 || page == &again)
                writer.newPage();
            painter.drawImage(QRect(0, 0, writer.width(), writer.height()), *page);
        }
    }
    painter.end();
}
} // namespace

int main(int argc, char *argv[])
{
    bench::prepareBenchProcess();
    QApplication application(argc, argv);
    toolkit::prepareApplication(application);
    // As the program: the floor's pages take the same memory as the set's.
    sheets::keepPageMemory();
    const testing::TempCwd folder;
    testing::copySampleData();
    testing::DialogAnswerer guard;
    guard.setFallback(bench::endRunOnBox);
    bench::Report report;

    try {
        sheets::SheetMaker maker(QStringLiteral("いろいろ"), 1, 5);
        TFormPelvarin05 window;
        window.PanelButtons->hide();
        window.GroupBoxStart->hide();

        double perSheet[2] = {0, 0};
        const int counts[2] = {10, 40};
        for (int c = 0; c < 2; ++c) {
            const int count = counts[c];
            std::vector<double> subject, floor;
            for (int round = 0; round < Rounds; ++round)
                bench::alternate(
                    round, [&] { subject.push_back(bench::millisecondsOf([&] { makeSet(maker, count); }) / count); },
                    [&] { floor.push_back(bench::millisecondsOf([&] { floorSet(window, count); }) / count); });
            perSheet[c] = bench::median(subject);
            report.add(bench::ratioFigure("sheets: a set of " + std::to_string(count) + " with keys, per sheet",
                                          perSheet[c], bench::median(floor), Goal));
        }
        report.add(bench::ratioFigure("sheets: per sheet, 40 against 10", perSheet[1], perSheet[0], LinearGoal));

        std::size_t early = 0, late = 0;
        makeSet(maker, 200, [&](int done) {
            if (done == 20)
                early = bench::residentBytes();
            if (done == 200)
                late = bench::residentBytes();
        });
        bench::Figure resident;
        resident.path = "sheets: resident after 20 -> 200 sheets with keys";
        resident.value = bench::mib(double(late));
        resident.floor = bench::mib(double(early));
        resident.ratio = bench::mib(double(late) - double(early));
        resident.goal = "+" + bench::mib(GoalBytes);
        resident.met = early > 0 && double(late) - double(early) <= GoalBytes;
        report.add(resident);
    } catch (const std::exception &failure) {
        qFatal("failure: %s", failure.what());
    }
    generation::setClockSource({});
    return report.exitStatus();
}
