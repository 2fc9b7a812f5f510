#include "ApplicationIcon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <initializer_list>

namespace {
// Adds the icon's pictures of these sides. They are PNG by build: read as
// such, Qt does not load every image plugin of the system to ask whether one
// of them reads them better.
QIcon withPictures(QIcon icon, std::initializer_list<int> sides)
{
    for (int side : sides) {
        QImageReader reader(QStringLiteral(":/icons/icon-%1.png").arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

// How long after its first exposure a window gets its whole icon: by then
// its first picture is on the screen, and no one has had the time to open a
// task switcher.
constexpr int WholeIconDelayMilliseconds = 100;

// Watches a window until its first exposure, then gives it the whole icon
// a moment after the paint that the exposure starts. The watch belongs to the
// application, not to the window, whose children are its controls.
class WholeIconAfterFirstPaint : public QObject {
public:
    explicit WholeIconAfterFirstPaint(QWidget &window)
        : QObject(QCoreApplication::instance()), m_window(&window)
    {
        window.installEventFilter(this);
        connect(&window, &QObject::destroyed, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The platform window exists from the first show on.
        if (watched == m_window && event->type() == QEvent::Show && !m_platformWindow) {
            m_platformWindow = m_window->windowHandle();
            if (m_platformWindow)
                m_platformWindow->installEventFilter(this);
        } else if (m_platformWindow && watched == m_platformWindow && event->type() == QEvent::Expose
                   && m_platformWindow->isExposed()) {
            m_platformWindow->removeEventFilter(this);
            m_window->removeEventFilter(this);
            // The exposure paints the window before it returns.
            QTimer::singleShot(WholeIconDelayMilliseconds, this, [this] {
                if (m_window)
                    m_window->setWindowIcon(applicationIcon());
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_platformWindow;
};
} // namespace

QIcon applicationIcon()
{
    // Read once; the application and its windows share the pictures.
    static const QIcon icon = withPictures(applicationStartIcon(), {64, 128, 256});
    return icon;
}

QIcon applicationStartIcon()
{
    static const QIcon icon = withPictures(QIcon(), {32, 48});
    return icon;
}

void giveApplicationIcon(QWidget &window)
{
    window.setWindowIcon(applicationStartIcon());
    new WholeIconAfterFirstPaint(window);
}
