/*
 * Shared helpers for the benchmark programs: sample statistics, formatting and printing of figure
 * lines, memory readings from /proc, synthetic pictures and catalogues, waiting for a window and
 * its events, and running a child process. Each measurement becomes a Figure through ratioFigure,
 * or is filled in by hand, and is then passed to Report::add. Report::add prints it at once and
 * records a missed goal for exitStatus. The memory functions read the kernel's view of this
 * process only.
 */
#include "BenchSupport.h"

#include "support/TestText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// Takes the samples by value, so sorting leaves the caller's vector as it was; for {3, 1, 2, 4}
// the sorted middle pair 2 and 3 gives 2.5.
double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

namespace {
// snprintf cuts any text longer than 63 characters, leaving the buffer always terminated.
std::string formatted(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void printLine(const std::string &path, const std::string &value, const std::string &floor,
               const std::string &ratio, const std::string &goal, const std::string &result)
{
    // Fixed column widths keep the lines aligned for the scripts that read them; the flush makes
    // each line appear as it is added, even when the output is piped.
    std::printf("%-34s %12s %12s %9s %9s  %s\n", path.c_str(), value.c_str(), floor.c_str(), ratio.c_str(),
                goal.c_str(), result.c_str());
    std::fflush(stdout);
}
} // namespace

std::string ms(double milliseconds)
{
    // Fewer decimals as the value grows: 4.5678 gives "4.568 ms", 45.678 gives "45.68 ms", 456.78
    // gives "456.8 ms".
    return formatted(milliseconds < 10 ? "%.3f ms" : milliseconds < 100 ? "%.2f ms" : "%.1f ms", milliseconds);
}

std::string mib(double bytes) { return formatted("%.2f MB", bytes / (1024.0 * 1024.0)); }

std::string times(double ratio) { return formatted("%.2f", ratio); }

Figure ratioFigure(const std::string &path, double value, double floor, double goal)
{
    Figure figure;
    figure.path = path;
    figure.value = ms(value);
    figure.floor = ms(floor);
    // A floor of a few microseconds is a step the floor program does not have.
    const bool hasFloor = floor >= 0.01;
    // With value 12 and floor 3 the ratio is 4, printed "4.00"; a goal of 4 prints "<= 4" and is
    // met.
    const double ratio = hasFloor ? value / floor : 0;
    figure.ratio = hasFloor ? times(ratio) : "-";
    figure.goal = goal > 0 ? formatted("<= %g", goal) : std::string(1, '-');
    // A positive goal is met only with a usable floor, so a floor of 0.005 ms shows "-" and misses
    // any goal.
    figure.met = goal <= 0 || (hasFloor && ratio <= goal);
    return figure;
}

void Report::add(const Figure &figure)
{
    // A goal of "-" marks a figure without a goal, as ratioFigure writes it for goal 0; such a
    // figure prints "info" and never sets the miss.
    const bool hasGoal = figure.goal != "-";
    printLine(figure.path, figure.value, figure.floor, figure.ratio, figure.goal,
              !hasGoal ? "info" : figure.met ? "ok" : "MISSED");
    // The miss is sticky: one missed goal makes exitStatus 1 however many figures follow.
    if (hasGoal && !figure.met)
        m_missed = true;
}

void Report::skipped(const std::string &path, const std::string &reason)
{
    std::printf("%-34s skipped: %s\n", path.c_str(), reason.c_str());
    std::fflush(stdout);
}

namespace {
std::size_t statusKilobytes(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        // A prefix test; the colon keeps "VmRSS" from matching a longer key that starts the same
        // way.
        if (line.rfind(prefix, 0) == 0) {
            std::istringstream fields(line.substr(prefix.size()));
            std::size_t kilobytes = 0;
            // The kernel gives the figure in kB; an unreadable file or a missing key leaves the
            // result 0.
            fields >> kilobytes;
            return kilobytes;
        }
    }
    return 0;
}
} // namespace

std::size_t residentBytes() { return statusKilobytes("VmRSS") * 1024; }

std::size_t peakResidentBytes() { return statusKilobytes("VmHWM") * 1024; }

bool resetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5\n";
    clear.flush();
    // False when the file could not be opened or the write failed.
    return bool(clear);
}

QByteArray bitmap(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    // The hue steps by 37 degrees per seed and the ellipse colour by 53, so neighbouring seeds
    // give visibly different pictures.
    image.fill(QColor::fromHsv((seed * 37) % 360, 60, 250));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv((seed * 53) % 360, 200, 200));
    painter.drawEllipse(QRect(width / 8, height / 8, width * 3 / 4, height * 3 / 4));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        qFatal("cannot draw a bitmap");
    return bytes;
}

QStringList writePictureKind(const QString &kind, int items, int width, int height)
{
    const QString folder = QStringLiteral("買う物/");
    QByteArray catalogue;
    QStringList pictures;
    for (int i = 0; i < items; ++i) {
        // Item numbers are padded to two digits: item 0 becomes "しなもの01" with the price 10.
        const QString name = QStringLiteral("しなもの%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        catalogue += testing::sjBytes(name) + ',' + QByteArray::number((i + 1) * 10) + "\r\n";
        const QString picture = folder + kind + u'/' + name + QStringLiteral(".bmp");
        testing::writeFile(picture, bitmap(width, height, i));
        // The returned paths are absolute, made from the current directory at the time of the
        // call.
        pictures.append(QDir::current().filePath(picture));
    }
    testing::writeFile(folder + kind + QStringLiteral(".csv"), catalogue);
    testing::writeFile(folder + QStringLiteral("買う物の種類.txt"), testing::sjBytes(kind) + "\r\n");
    return pictures;
}

bool showAndWait(QWidget &window)
{
    window.show();
    QElapsedTimer timer;
    timer.start();
    // Each round waits at most 50 ms for events, so the 10 s limit is checked about that often.
    while (timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The native window may not exist yet, so the handle is checked before asking whether it
        // is exposed.
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            settle();
            return true;
        }
    }
    return false;
}

void settle()
{
    // Three rounds, so that events posted by the handlers of one round are handled in the next.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The same computation as the stamps of the started programs, so their stamps and spawnedAt
    // are on one clock.
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

ChildRun runChild(const char *program, const std::vector<std::string> &arguments,
                  const std::vector<std::string> &environment, const char *errorFile)
{
    std::vector<char *> variables;
    for (const std::string &variable : environment)
        variables.push_back(const_cast<char *>(variable.c_str()));
    variables.push_back(nullptr);
    // argv[0] is the program path itself; posix_spawn does not search PATH.
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    int output[2];
    if (pipe(output) != 0)
        qFatal("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe's write end becomes standard output and both original ends are
    // closed, so the read end sees end of file once the child's output closes.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);

    ChildRun run;
    run.spawnedAt = monotonicNanoseconds();
    pid_t child = 0;
    const int failed = posix_spawn(&child, program, &actions, nullptr, argv.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end; otherwise read would never return 0.
    close(output[1]);
    if (failed != 0)
        qFatal("cannot start %s", program);

    char buffer[256];
    ssize_t length;
    // Output is read to the end before waiting, so a child that fills the pipe is never left
    // blocked.
    while ((length = read(output[0], buffer, sizeof buffer)) != 0) {
        if (length < 0 && errno == EINTR)
            continue;
        if (length < 0)
            break;
        run.output.append(buffer, std::size_t(length));
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    // wait4 is retried when a signal interrupts it; it also fills in the child's resource usage.
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const auto milliseconds = [](const timeval &time) {
        return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
    };
    run.processor = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    return run;
}

} // namespace bench
