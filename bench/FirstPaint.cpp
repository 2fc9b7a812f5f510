#include "FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace bench {

namespace {
std::vector<std::pair<std::string, long long>> &stamps()
{
    static std::vector<std::pair<std::string, long long>> noted;
    return noted;
}

// The peak resident set in bytes, from /proc/self/status; 0 when not found.
long long peakResidentBytes()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long long kibibytes = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kibibytes = std::atoll(line + 6);
            break;
        }
    }
    std::fclose(status);
    return kibibytes * 1024;
}

class FirstPaintWatch : public QObject {
public:
    explicit FirstPaintWatch(QWidget &window) : QObject(&window), m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window covered by opaque children gets no paint of its own: the
        // first paint of any widget in it counts.
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && !m_seen && widget && widget->window() == &m_window) {
            m_seen = true;
            // The paint of the other widgets and the flush to the screen run
            // within the same event; the last stamp is taken once it returns.
            QTimer::singleShot(0, [this] {
                stamp("painted");
                for (const auto &[step, nanoseconds] : stamps())
                    std::printf("%s %lld\n", step.c_str(), nanoseconds);
                std::printf("peak %lld\n", peakResidentBytes());
                std::printf("width %d\nheight %d\n", m_window.width(), m_window.height());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &m_window;
    bool m_seen = false;
};
} // namespace

void stamp(const char *step)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    stamps().emplace_back(step, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

void quitAtFirstPaint(QWidget &window) { new FirstPaintWatch(window); }

} // namespace bench
