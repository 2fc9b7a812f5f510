// Kind list: KauMonoShuruiYomikomi on the real window, offscreen and shown,
// with a kinds file of 100,000 lines of code page 932 names (double-byte
// characters, some with digits) into the kind selector.
// Floor: reading the same file and splitting its bytes at the line ends into
// a list of strings, interleaved with the loads. Goal: at most 5 times the
// floor. The events the load leaves (the selector's repaint) are timed apart
// and reported without a goal.

#include "BenchSupport.h"
#include "BenchWindow.h"

#include "support/DialogAnswerer.h"
#include "support/TestText.h"

#include "UnitPelvarin05.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/KindSelector.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace {
constexpr int Lines = 100000;
constexpr int Repetitions = 11;
constexpr double Goal = 5;

QByteArray kindsFile()
{
    const QString characters = QStringLiteral("あいうえおかきくけこさしすせそたなはまやらわアイウエオカキクケコソ表能予品物");
    std::mt19937 random(7);
    QByteArray bytes;
    for (int line = 0; line < Lines; ++line) {
        QString kind;
        const int length = 2 + int(random() % 7);
        for (int i = 0; i < length; ++i)
            kind += characters.at(int(random() % characters.size()));
        if (line % 4 == 0)
            kind += QString::number(line);
        bytes += testing::sjBytes(kind) + "\r\n";
    }
    return bytes;
}

// The floor: the file's bytes split at CR LF into strings.
std::size_t splitFloor(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        qFatal("cannot open %s", qPrintable(path));
    std::string text;
    char buffer[64 * 1024];
    ssize_t length;
    while ((length = ::read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(length));
    ::close(descriptor);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const void *end = std::memchr(text.data() + at, '\r', text.size() - at);
        const std::size_t stop = end ? std::size_t(static_cast<const char *>(end) - text.data()) : text.size();
        lines.emplace_back(text, at, stop - at);
        at = stop + 2;
    }
    return lines.size();
}
} // namespace

int main(int argc, char *argv[])
{
    bench::prepareBenchProcess();
    QApplication application(argc, argv);
    toolkit::prepareApplication(application);
    const testing::TempCwd folder;
    testing::copySampleData();
    testing::DialogAnswerer guard;
    guard.setFallback(bench::endRunOnBox);
    bench::Report report;

    try {
        TFormPelvarin05 window;
        if (!bench::showAndWait(window))
            qFatal("the window was not exposed");
        const QString path = QStringLiteral("買う物/買う物の種類.txt");
        testing::writeFile(path, kindsFile());
        if (splitFloor(path) != std::size_t(Lines))
            qFatal("the floor miscounted the lines");

        std::vector<double> loads;
        std::vector<double> withEvents;
        std::vector<double> floor;
        const auto split = [&] { splitFloor(path); };
        for (int i = 0; i < Repetitions; ++i) {
            bench::alternate(
                i,
                [&] {
                    const double load = bench::millisecondsOf([&] { window.KauMonoShuruiYomikomi(nullptr); });
                    const double events = bench::millisecondsOf([] { bench::settle(); });
                    loads.push_back(load);
                    withEvents.push_back(load + events);
                },
                [&] { floor.push_back(bench::millisecondsOf(split)); });
            if (window.ComboBoxKauMonoShurui->count() != Lines)
                qFatal("the selector holds %d kinds", window.ComboBoxKauMonoShurui->count());
        }
        const double floorMedian = bench::median(floor);
        report.add(bench::ratioFigure("kind list (100,000 kinds)", bench::median(loads), floorMedian, Goal));
        report.add(bench::ratioFigure("kind list with repaint", bench::median(withEvents), floorMedian, 0));
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "bench_kindlist: %s\n", failure.what());
        return 2;
    }
    return report.exitStatus();
}
