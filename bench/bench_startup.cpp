// Start-up as users run the program: on a private Xvfb with openbox at 96
// dots per inch (support/WindowManagers.h), from exec to the first painted
// window, in a folder with the sample data; the window's wait for its frame
// counts. bench_startup_window (the program's entry, built like the program)
// against the floor every window of its size with Japanese text pays:
// bench_startup_label --japanese, one label showing "何円払えばいいでしょう。"
// in the sheet font in a window of the main window's client size (the size
// the window had at its own first paint, inside openbox's frame). Both run as
// processes, alternately, many times; each prints the monotonic clock at the
// steps of its start and at its first paint, held against the clock read just
// before its spawn. Goal: at most 1.3 times the floor. The time each step
// takes is reported too, without a goal, and so are the processor time of
// each process to its end and the plain one-label program
// (bench_startup_label), the floor before.
// Memory: each run also prints its peak resident set (VmHWM) at its first
// paint; the window's median is held against the Japanese label's. Goal: at
// most 1.2 times that floor.

#include "BenchSupport.h"

#include "support/TestText.h"
#include "support/WindowManagers.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
constexpr int Runs = 21;
constexpr int WarmUp = 2;
constexpr double Goal = 1.3;
constexpr double PeakGoal = 1.2;

// The steps a run notes, in order, and what each one ends.
const std::vector<std::pair<std::string, std::string>> Steps{
    {"main", "start-up: exec to main"},
    {"application", "start-up: application object"},
    {"prepared", "start-up: application set-up"},
    {"window", "start-up: window built"},
    {"painted", "start-up: shown and painted"},
};

// Milliseconds from just before the spawn to each step, the peak resident
// set at the first paint in bytes, and the window's client size then.
struct Run {
    std::map<std::string, double> steps;
    double peakBytes = 0;
    // Processor time (user and system) of the process to its end, which
    // moves less with the machine's load than the wall time; the window
    // server's and the window manager's are not in it.
    double processor = 0;
    long long width = 0;
    long long height = 0;
    double at(const std::string &step) const { return steps.at(step); }
};

// The environment the programs run in: the desktop's.
std::vector<std::string> &environment()
{
    static std::vector<std::string> variables;
    return variables;
}

// Runs the program with the arguments to its first paint; gives the time of
// each of its steps, its peak memory and its window's size.
Run startUp(const char *program, const std::vector<std::string> &argumentList = {})
{
    const bench::ChildRun child = bench::runChild(program, argumentList, environment(), "startup.err");
    Run run;
    run.processor = child.processor;
    const long long start = child.spawnedAt;
    std::istringstream lines(child.output);
    std::string step;
    long long at = 0;
    bool peakNoted = false;
    while (lines >> step >> at) {
        if (step == "peak") {
            run.peakBytes = double(at);
            peakNoted = true;
        } else if (step == "width") {
            run.width = at;
        } else if (step == "height") {
            run.height = at;
        } else {
            run.steps[step] = double(at - start) / 1e6;
        }
    }
    bool complete = peakNoted && run.width > 0 && run.height > 0 && run.steps.size() == Steps.size();
    for (const auto &noted : Steps)
        complete = complete && run.steps.count(noted.first) == 1;
    if (!child.exitedCleanly || !complete || run.at("main") <= 0) {
        QFile errors(QStringLiteral("startup.err"));
        errors.open(QIODevice::ReadOnly);
        qFatal("%s did not reach its first paint:\n%s", program, errors.readAll().constData());
    }
    return run;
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
    const QStringList variables = desktop.environment().toStringList();
    for (const QString &variable : variables)
        environment().push_back(variable.toStdString());

    // The floor's window takes the client size of the program's window.
    const Run first = startUp(BENCH_STARTUP_WINDOW);
    const std::vector<std::string> japanese{"--japanese",
                                            std::to_string(first.width) + "x" + std::to_string(first.height)};
    for (int i = 0; i < WarmUp; ++i) {
        startUp(BENCH_STARTUP_WINDOW);
        startUp(BENCH_STARTUP_LABEL, japanese);
        startUp(BENCH_STARTUP_LABEL);
    }

    std::vector<Run> window;
    std::vector<Run> label;
    std::vector<Run> japaneseLabel;
    for (int i = 0; i < Runs; ++i) {
        bench::alternate(
            i, [&] { window.push_back(startUp(BENCH_STARTUP_WINDOW)); },
            [&] {
                japaneseLabel.push_back(startUp(BENCH_STARTUP_LABEL, japanese));
                label.push_back(startUp(BENCH_STARTUP_LABEL));
            });
    }
    // A window painted before openbox told its frame has another size.
    for (const Run &run : window)
        if (run.width != first.width || run.height != first.height)
            qWarning("a window painted at %lldx%lld, the floor's at %lldx%lld", run.width, run.height, first.width,
                     first.height);
    // The median time from the previous step (or the spawn) to the step.
    auto stepMedian = [](const std::vector<Run> &runs, std::size_t index) {
        std::vector<double> samples;
        for (const Run &run : runs)
            samples.push_back(run.at(Steps[index].first) - (index ? run.at(Steps[index - 1].first) : 0.0));
        return bench::median(samples);
    };
    auto paintMedian = [](const std::vector<Run> &runs) {
        std::vector<double> samples;
        for (const Run &run : runs)
            samples.push_back(run.at("painted"));
        return bench::median(samples);
    };
    auto peakMedian = [](const std::vector<Run> &runs) {
        std::vector<double> samples;
        for (const Run &run : runs)
            samples.push_back(run.peakBytes);
        return bench::median(samples);
    };
    report.add(bench::ratioFigure("start-up to first paint", paintMedian(window), paintMedian(japaneseLabel), Goal));
    const double windowPeak = peakMedian(window);
    const double japanesePeak = peakMedian(japaneseLabel);
    bench::Figure peak;
    peak.path = "start-up peak resident";
    peak.value = bench::mib(windowPeak);
    peak.floor = bench::mib(japanesePeak);
    if (japanesePeak > 0) {
        peak.ratio = bench::times(windowPeak / japanesePeak);
        peak.met = windowPeak <= PeakGoal * japanesePeak;
    } else {
        peak.ratio = "-";
        peak.met = false;
    }
    char goal[32];
    std::snprintf(goal, sizeof goal, "<= %g", PeakGoal);
    peak.goal = goal;
    report.add(peak);
    auto processorMedian = [](const std::vector<Run> &runs) {
        std::vector<double> samples;
        for (const Run &run : runs)
            samples.push_back(run.processor);
        return bench::median(samples);
    };
    report.add(bench::ratioFigure("start-up: processor time", processorMedian(window),
                                  processorMedian(japaneseLabel), 0));
    report.add(bench::ratioFigure("start-up: plain label to paint", paintMedian(label), paintMedian(japaneseLabel), 0));
    for (std::size_t index = 0; index < Steps.size(); ++index)
        report.add(
            bench::ratioFigure(Steps[index].second, stepMedian(window, index), stepMedian(japaneseLabel, index), 0));
    return report.exitStatus();
}
