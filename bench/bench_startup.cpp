// Start-up: from exec to the first painted window, offscreen, in a folder with
// the sample data. bench_startup_window (the program's entry, built like the
// program) against bench_startup_label (one label), both run as processes,
// alternately, many times; each prints the monotonic clock at the steps of its
// start and at its first paint, held against the clock read just before its
// spawn. Goal: at most 1.3 times the floor. The time each step takes is
// reported too, without a goal.
// Memory: each run also prints its peak resident set (VmHWM) at its first
// paint; the window's median is held against that of the same label showing
// a Japanese caption in the window's font, in a window of the main window's
// client size (bench_startup_label --japanese), run alternately with the
// others. Goal: at most 1.2 times that floor.

#include "BenchSupport.h"

#include "support/TestText.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>
#include <unistd.h>

extern char **environ;

namespace {
constexpr int Runs = 21;
constexpr int WarmUp = 2;
constexpr double Goal = 1.3;
constexpr double PeakGoal = 1.2;

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The steps a run notes, in order, and what each one ends.
const std::vector<std::pair<std::string, std::string>> Steps{
    {"main", "start-up: exec to main"},
    {"application", "start-up: application object"},
    {"prepared", "start-up: application set-up"},
    {"window", "start-up: window built"},
    {"painted", "start-up: shown and painted"},
};

// Milliseconds from just before the spawn to each step, and the peak
// resident set at the first paint in bytes.
struct Run {
    std::map<std::string, double> steps;
    double peakBytes = 0;
    double at(const std::string &step) const { return steps.at(step); }
};

// Runs the program (with one argument, or none for null) to its first paint;
// gives the time of each of its steps and its peak memory.
Run startUp(const char *program, const char *argument = nullptr)
{
    int output[2];
    if (pipe(output) != 0)
        qFatal("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "startup.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char *arguments[] = {const_cast<char *>(program), const_cast<char *>(argument), nullptr};

    const long long start = monotonicNanoseconds();
    pid_t child = 0;
    const int failed = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (failed != 0)
        qFatal("cannot start %s", program);

    std::string text;
    char buffer[256];
    ssize_t length;
    while ((length = read(output[0], buffer, sizeof buffer)) != 0) {
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            break;
        text.append(buffer, std::size_t(length));
    }
    close(output[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    Run run;
    std::istringstream lines(text);
    std::string step;
    long long at = 0;
    bool peakNoted = false;
    while (lines >> step >> at) {
        if (step == "peak") {
            run.peakBytes = double(at);
            peakNoted = true;
        } else {
            run.steps[step] = double(at - start) / 1e6;
        }
    }
    bool complete = peakNoted && run.steps.size() == Steps.size();
    for (const auto &noted : Steps)
        complete = complete && run.steps.count(noted.first) == 1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !complete || run.at("main") <= 0) {
        QFile errors(QStringLiteral("startup.err"));
        errors.open(QIODevice::ReadOnly);
        qFatal("%s did not reach its first paint:\n%s", program, errors.readAll().constData());
    }
    return run;
}
} // namespace

int main()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const testing::TempCwd folder;
    testing::copySampleData();
    bench::Report report;

    for (int i = 0; i < WarmUp; ++i) {
        startUp(BENCH_STARTUP_WINDOW);
        startUp(BENCH_STARTUP_LABEL);
        startUp(BENCH_STARTUP_LABEL, "--japanese");
    }

    std::vector<Run> window;
    std::vector<Run> label;
    std::vector<Run> japaneseLabel;
    for (int i = 0; i < Runs; ++i) {
        bench::alternate(
            i, [&] { window.push_back(startUp(BENCH_STARTUP_WINDOW)); },
            [&] {
                label.push_back(startUp(BENCH_STARTUP_LABEL));
                japaneseLabel.push_back(startUp(BENCH_STARTUP_LABEL, "--japanese"));
            });
    }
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
    report.add(bench::ratioFigure("start-up to first paint", paintMedian(window), paintMedian(label), Goal));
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
    report.add(bench::ratioFigure("start-up (Japanese label) to paint", paintMedian(japaneseLabel),
                                  paintMedian(label), 0));
    for (std::size_t index = 0; index < Steps.size(); ++index)
        report.add(bench::ratioFigure(Steps[index].second, stepMedian(window, index), stepMedian(label, index), 0));
    return report.exitStatus();
}
