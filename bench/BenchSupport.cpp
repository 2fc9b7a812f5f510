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
#include <cstdio>
#include <fstream>
#include <sstream>

namespace bench {

double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

namespace {
std::string formatted(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void printLine(const std::string &path, const std::string &value, const std::string &floor,
               const std::string &ratio, const std::string &goal, const std::string &result)
{
    std::printf("%-34s %12s %12s %9s %9s  %s\n", path.c_str(), value.c_str(), floor.c_str(), ratio.c_str(),
                goal.c_str(), result.c_str());
    std::fflush(stdout);
}
} // namespace

std::string ms(double milliseconds)
{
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
    const double ratio = hasFloor ? value / floor : 0;
    figure.ratio = hasFloor ? times(ratio) : "-";
    figure.goal = goal > 0 ? formatted("<= %g", goal) : std::string(1, '-');
    figure.met = goal <= 0 || (hasFloor && ratio <= goal);
    return figure;
}

void Report::add(const Figure &figure)
{
    const bool hasGoal = figure.goal != "-";
    printLine(figure.path, figure.value, figure.floor, figure.ratio, figure.goal,
              !hasGoal ? "info" : figure.met ? "ok" : "MISSED");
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
        if (line.rfind(prefix, 0) == 0) {
            std::istringstream fields(line.substr(prefix.size()));
            std::size_t kilobytes = 0;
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
    return bool(clear);
}

QByteArray bitmap(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB888);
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
        const QString name = QStringLiteral("しなもの%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        catalogue += testing::sjBytes(name) + ',' + QByteArray::number((i + 1) * 10) + "\r\n";
        const QString picture = folder + kind + u'/' + name + QStringLiteral(".bmp");
        testing::writeFile(picture, bitmap(width, height, i));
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
    while (timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (window.windowHandle() && window.windowHandle()->isExposed()) {
            settle();
            return true;
        }
    }
    return false;
}

void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

} // namespace bench
