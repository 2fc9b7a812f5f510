#pragma once

// What the benchmark programs share: timing with medians, the figure lines
// they print, the synthetic data they write into a temporary folder, and the
// process's memory as the kernel reports it. The temporary folder, the file
// writing and the sample data are the test suite's (support/TestText.h).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

class QApplication;
class QWidget;

namespace bench {

// Milliseconds a call takes on the steady clock.
template <typename Call>
double millisecondsOf(Call &&call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// One round of a subject against its floor: the floor runs before the
// subject in even rounds and after it in odd ones, so that neither always
// finds the caches and the allocator as the other left them.
template <typename Subject, typename Floor>
void alternate(int round, Subject &&subject, Floor &&floor)
{
    if (round % 2 == 0)
        floor();
    subject();
    if (round % 2 == 1)
        floor();
}

// The median of the samples (the mean of the middle two for an even count);
// 0 for none.
double median(std::vector<double> samples);

// One printed figure: the path, the measured value, the floor it is held
// against, their ratio and the goal, each already formatted, and whether the
// goal is met. A figure without a goal is reported and never missed.
struct Figure {
    std::string path;
    std::string value;
    std::string floor;
    std::string ratio;
    std::string goal;
    bool met = true;
};

// Formats a duration in milliseconds, a size in mebibytes, a ratio.
std::string ms(double milliseconds);
std::string mib(double bytes);
std::string times(double ratio);

// The figure of a median against a floor median with a goal on their ratio
// (goal 0: no goal). A floor under 0.01 ms gives no ratio, and misses a goal.
Figure ratioFigure(const std::string &path, double value, double floor, double goal);

// Prints each figure as one line as it comes (the columns of scripts/bench)
// and gives the exit status of the program: 1 when a goal was missed, else 0.
class Report {
public:
    void add(const Figure &figure);
    // A path that could not be measured, with the reason.
    void skipped(const std::string &path, const std::string &reason);
    int exitStatus() const { return m_missed ? 1 : 0; }

private:
    bool m_missed = false;
};

// The process's resident set and its peak (VmRSS, VmHWM of
// /proc/self/status) in bytes; 0 when the kernel does not say.
std::size_t residentBytes();
std::size_t peakResidentBytes();
// Resets the peak to the current resident set (clear_refs 5); gives false
// where the kernel does not allow it.
bool resetPeakResident();

// A 24-bit Windows bitmap of the size, a different drawing for each seed.
QByteArray bitmap(int width, int height, int seed);

// Writes a kind into the data folder of the current directory: the catalogue
// 買う物/<kind>.csv with one line per item (its name and price) and a picture
// of width x height for each item; the kinds file names the kind. Gives the
// pictures' paths as Qt file names.
QStringList writePictureKind(const QString &kind, int items, int width, int height);

// Shows the window and handles events until the window system reports it
// exposed; gives false when that does not happen within 10 s.
bool showAndWait(QWidget &window);

// Handles the events that are waiting, those they post included.
void settle();

// The monotonic clock in nanoseconds, the clock the started programs print.
long long monotonicNanoseconds();

// One run of a program as a child process.
struct ChildRun {
    long long spawnedAt = 0;    // monotonicNanoseconds() just before the spawn
    std::string output;         // all it wrote to its standard output
    bool exitedCleanly = false; // it exited with status 0
    double processor = 0;       // its user and system time to its end, in ms
};

// Starts the program with the arguments in the environment (NAME=value
// strings, nothing inherited), its standard error written to errorFile, and
// waits for its end, reading its standard output meanwhile. Stops the
// benchmark (qFatal) when the program cannot be started.
ChildRun runChild(const char *program, const std::vector<std::string> &arguments,
                  const std::vector<std::string> &environment, const char *errorFile);

} // namespace bench
