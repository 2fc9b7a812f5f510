// What the application's icon costs at start-up as users run the program: on
// Xvfb with openbox (support/WindowManagers.h), where Qt hands every size of
// the window icon to the window manager as the window is created, and the
// window manager takes them in. bench_startup_window and the same program
// without an icon (NoIcon.cpp), each run as a process to its window's first
// paint, alternately, in a folder with the sample data; wall time to the
// paint, and processor time (user and system, to the process's end), which
// moves less with the machine's load. Figures without a goal.

#include "BenchSupport.h"

#include "support/TestText.h"
#include "support/WindowManagers.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>

#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int Runs = 21;
constexpr int WarmUp = 2;

// One start: milliseconds from just before the spawn to the first paint, and
// the processor time the process took (user and system) up to its end.
struct Start {
    double painted = 0;
    double processor = 0;
};

// Runs the program in the environment to its first paint.
Start startUp(const char *program, const std::vector<std::string> &environment)
{
    const bench::ChildRun run = bench::runChild(program, {}, environment, "startup.err");
    std::istringstream lines(run.output);
    std::string step;
    long long at = 0;
    double painted = -1;
    while (lines >> step >> at)
        if (step == "painted")
            painted = double(at - run.spawnedAt) / 1e6;
    if (!run.exitedCleanly || painted <= 0) {
        QFile errors(QStringLiteral("startup.err"));
        errors.open(QIODevice::ReadOnly);
        qFatal("%s did not reach its first paint:\n%s", program, errors.readAll().constData());
    }
    return {painted, run.processor};
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const testing::TempCwd folder;
    testing::copySampleData();
    bench::Report report;

    testing::OpenboxDesktop desktop(96);
    const QString failure = desktop.start();
    if (!failure.isEmpty())
        qFatal("no desktop: %s", qPrintable(failure));
    std::vector<std::string> environment;
    const QStringList variables = desktop.environment().toStringList();
    for (const QString &variable : variables)
        environment.push_back(variable.toStdString());

    std::vector<double> painted[2];
    std::vector<double> processor[2];
    for (int round = 0; round < WarmUp + Runs; ++round) {
        const auto run = [&](int which, const char *program) {
            const Start start = startUp(program, environment);
            if (round >= WarmUp) {
                painted[which].push_back(start.painted);
                processor[which].push_back(start.processor);
            }
        };
        bench::alternate(round, [&] { run(0, BENCH_ICON_PROGRAM); }, [&] { run(1, BENCH_ICON_NONE); });
    }
    report.add(bench::ratioFigure("start-up on X11 with the icon", bench::median(painted[0]),
                                  bench::median(painted[1]), 0));
    report.add(bench::ratioFigure("processor time with the icon", bench::median(processor[0]),
                                  bench::median(processor[1]), 0));
    return report.exitStatus();
}
