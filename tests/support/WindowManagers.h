#pragma once

// Private desktops with a real window manager for tests that start programs
// on them: openbox on Xvfb, and weston's headless back end for Wayland. Each
// starts its servers itself, waits for them within bounds, and stops them
// when destroyed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

struct xcb_connection_t;

namespace testing {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Starts the desktop and waits until programs can use it. Empty when it
    // came up, otherwise why not, with the servers' logs.
    virtual QString start() = 0;
    // The environment of a Qt program shown on this desktop: the system's,
    // with the platform and the display of this desktop.
    virtual QProcessEnvironment environment() const = 0;
    // What the servers logged since the last call, for a failure.
    virtual QString logs() = 0;
};

// Xvfb on a free display with no window manager, at a density given to
// programs through the Xft.dpi resource (Qt takes it from there, not from the
// server); Xvfb runs with -noreset so that the resource outlives its last
// client. A test may act as the window manager itself. The screen is
// 1280 x 1024 unless given.
class XvfbDesktop : public Desktop {
public:
    explicit XvfbDesktop(int dotsPerInch, QSize screen = QSize(1280, 1024));
    ~XvfbDesktop() override;
    QString start() override;
    QProcessEnvironment environment() const override;
    QString logs() override;
    // The display's name (":N") once started.
    QString display() const { return m_display; }

protected:
    // The environment of the servers' own clients: the system's with the display.
    QProcessEnvironment clientEnvironment() const;

private:
    int m_dotsPerInch;
    QSize m_screen;
    QProcess m_server;
    QString m_display;
};

// The same with openbox (--sm-disable) managing it.
class OpenboxDesktop : public XvfbDesktop {
public:
    explicit OpenboxDesktop(int dotsPerInch, QSize screen = QSize(1280, 1024));
    ~OpenboxDesktop() override;
    QString start() override;
    QString logs() override;

private:
    QTemporaryDir m_home;
    QProcess m_windowManager;
};

// weston with its headless back end and desktop shell, in a runtime folder of
// its own (mode 0700); Qt draws the window decorations itself there.
class WestonDesktop : public Desktop {
public:
    WestonDesktop();
    ~WestonDesktop() override;
    QString start() override;
    QProcessEnvironment environment() const override;
    QString logs() override;

private:
    QTemporaryDir m_runtime;
    QProcess m_compositor;
};

// A panel on an X display as a desktop's panel is to the window manager: a
// dock window along the bottom edge of the screen that reserves a strut of
// its height (_NET_WM_STRUT_PARTIAL and _NET_WM_STRUT), mapped as long as the
// object lives, on a connection of its own.
class BottomPanel {
public:
    BottomPanel() = default;
    ~BottomPanel();
    BottomPanel(const BottomPanel &) = delete;
    BottomPanel &operator=(const BottomPanel &) = delete;
    // Maps the panel on the display and waits until the window manager has
    // taken its strut off the work area (_NET_WORKAREA). Empty when it has,
    // otherwise why not.
    QString show(const QString &display, int height);
    // The work area the window manager tells (_NET_WORKAREA of the first
    // desktop); null when it tells none.
    QRect workArea() const;

private:
    xcb_connection_t *m_connection = nullptr;
};

// The rectangle of the outermost window around an X window below the root,
// borders included: with a reparenting window manager its frame, as placed on
// the screen. Null when the window is unknown.
QRect outerFrame(xcb_connection_t *connection, std::uint32_t window);

} // namespace testing
