#pragma once

// The frame and caption bar that the desktop puts around a top-level window.

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>

class QWidget;
class QWindow;

namespace toolkit {

class X11Frame;

// The frame of one top-level window, in the window's pixels, as the window
// system reports it: on X11 the window manager's _NET_FRAME_EXTENTS, on
// other window systems (Wayland, where Qt draws the decorations itself) the
// frame Qt gives the window. A desktop that reports no frame (offscreen) leaves
// it null.
//
// Made when the window is first shown, after it exists in the window system and
// before it is mapped. On X11, where the window manager offers
// _NET_REQUEST_FRAME_EXTENTS, the constructor asks it for the frame the window
// will get and waits for the answer (at most 50 ms), so that the window can
// take its size before it appears; otherwise, or when the answer comes later,
// the frame comes with the first _NET_FRAME_EXTENTS the window manager sets.
// Elsewhere the frame is known before the window's first picture is drawn.
class WindowFrame : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit WindowFrame(QWidget *window);
    ~WindowFrame() override;

    // The frame as the window system tells it now; null while it tells none.
    QMargins margins() const;

Q_SIGNALS:
    // The window system reported a frame other than the one it told before.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void checkForChange();

    QWindow *m_window;
    X11Frame *m_x11 = nullptr;
    QMargins m_reported;
};

} // namespace toolkit
