/*
 * Starts private display servers as child processes and polls, within a shared 20-second bound,
 * until each is usable. Xvfb is ready once an xcb connection succeeds and xrdb has loaded Xft.dpi;
 * openbox once the root window names its check window; weston once its socket accepts a
 * connection. Each start returns an empty string, or a reason followed by the servers' logs. The
 * destructors terminate the processes and kill them after five seconds. BottomPanel and outerFrame
 * talk to an X display directly, to observe struts, the work area and window frames.
 */
#include "support/WindowManagers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace testing {

namespace {
// Bound shared by every wait for a server and by the xrdb run.
constexpr int StartMilliseconds = 20000;

// Polls the condition until it holds or the time is up, handling events
// meanwhile.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = StartMilliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    // The condition is checked before the deadline, so one that already holds returns true at
    // once. QTest::qWait keeps events flowing meanwhile, so QProcess can collect the children's
    // output between checks.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // terminate sends SIGTERM; a process still running five seconds later is killed, and the
    // second wait collects its exit.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// True when a client can connect to the Unix socket.
bool accepts(const QString &socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero byte, which the zero-initialised address
    // supplies; a longer path cannot be connected to at all.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The socket is closed right away: only whether connect succeeds matters.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Deleter for replies that xcb allocates with malloc and leaves to the caller to free.
struct Reply {
    void operator()(void *reply) const { std::free(reply); }
};

// True when the root window of the display names a window manager's check
// window: the window manager has taken over the screen.
bool windowManagerRuns(xcb_connection_t *connection)
{
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // only_if_exists is 1, so an atom nobody has interned comes back as XCB_ATOM_NONE instead of
    // being created; the property cannot exist then.
    const std::unique_ptr<xcb_intern_atom_reply_t, Reply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_get_property_reply_t, Reply> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A WINDOW property holds one 32-bit id, so exactly 4 bytes means the root names a check
    // window; an absent property or one of another type gives 0.
    return property && xcb_get_property_value_length(property.get()) == 4;
}
} // namespace

XvfbDesktop::XvfbDesktop(int dotsPerInch, QSize screen) : m_dotsPerInch(dotsPerInch), m_screen(screen)
{
    // Standard output stays apart from standard error, because the display number arrives on
    // standard output while logs() reads standard error.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
}

XvfbDesktop::~XvfbDesktop() { stop(m_server); }

QString XvfbDesktop::logs()
{
    return QStringLiteral("--- X server ---\n") + QString::fromLocal8Bit(m_server.readAllStandardError());
}

QString XvfbDesktop::start()
{
    const auto fail = [this](const QString &reason) { return reason + QLatin1Char('\n') + logs(); };
    for (const QString &tool : {QStringLiteral("Xvfb"), QStringLiteral("xrdb")})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return fail(tool + QStringLiteral(" is not installed (scripts/install-deps installs it)"));

    // The server writes the number of the display it found free to its
    // standard output.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"),
                                             QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height()),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    // Output may arrive in pieces, so it is accumulated until a full line. A server that exits
    // first also ends the wait, and the missing newline tells the two cases apart.
    QByteArray number;
    if (!waitUntil([&] {
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        }) || !number.contains('\n'))
        return fail(QStringLiteral("Xvfb gave no display"));
    // E.g. the output "99\n" gives the display ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // A client can connect.
    const QByteArray display = m_display.toLatin1();
    xcb_connection_t *connection = nullptr;
    // xcb_connect returns a connection object even when it fails, and that object must still be
    // disconnected. Each attempt therefore disconnects the previous one, and the last one is kept.
    const bool connected = waitUntil([&] {
        if (connection)
            xcb_disconnect(connection);
        connection = xcb_connect(display.constData(), nullptr);
        return xcb_connection_has_error(connection) == 0;
    });
    // The condition runs at least once, so connection is set here; owned disconnects it on every
    // return below.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owned(connection, &xcb_disconnect);
    if (!connected)
        return fail(QStringLiteral("no client could connect to ") + m_display);

    // xrdb finds the display through the environment and reads the resource from standard input.
    // -nocpp skips the C preprocessor, and -merge keeps resources already on the server.
    QProcess resources;
    resources.setProcessEnvironment(clientEnvironment());
    resources.setProcessChannelMode(QProcess::MergedChannels);
    resources.start(QStringLiteral("xrdb"), {QStringLiteral("-nocpp"), QStringLiteral("-merge")});
    // E.g. 96 dots per inch is written as "Xft.dpi: 96".
    resources.write(QStringLiteral("Xft.dpi: %1\n").arg(m_dotsPerInch).toLatin1());
    resources.closeWriteChannel();
    // A timeout, a crash and a non-zero exit code all count as failure, with xrdb's merged output
    // as the reason.
    if (!resources.waitForFinished(StartMilliseconds) || resources.exitStatus() != QProcess::NormalExit
        || resources.exitCode() != 0)
        return fail(QStringLiteral("xrdb failed: ") + QString::fromLocal8Bit(resources.readAll()));
    return QString();
}

QProcessEnvironment XvfbDesktop::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    return environment;
}

QProcessEnvironment XvfbDesktop::environment() const
{
    // QT_QPA_PLATFORM forces the xcb plugin, and the inherited WAYLAND_DISPLAY is dropped so that
    // only this desktop's display is left to the program.
    QProcessEnvironment environment = clientEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

OpenboxDesktop::OpenboxDesktop(int dotsPerInch, QSize screen) : XvfbDesktop(dotsPerInch, screen)
{
    // Standard error is merged into standard output, so logs() reads both from the one channel.
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.setReadChannel(QProcess::StandardOutput);
}

OpenboxDesktop::~OpenboxDesktop() { stop(m_windowManager); }

QString OpenboxDesktop::logs()
{
    return XvfbDesktop::logs() + QStringLiteral("\n--- window manager ---\n")
           + QString::fromLocal8Bit(m_windowManager.readAllStandardOutput());
}

QString OpenboxDesktop::start()
{
    const auto fail = [this](const QString &reason) { return reason + QLatin1Char('\n') + logs(); };
    // Both checks come before the X server starts, so their failures leave no Xvfb behind for the
    // destructor to stop.
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return fail(QStringLiteral("openbox is not installed (scripts/install-deps installs it)"));
    if (!m_home.isValid())
        return fail(QStringLiteral("no temporary home folder"));
    // The base start brings up Xvfb and loads Xft.dpi. Its failure text already ends with logs(),
    // and the virtual call there includes this class's logs too.
    const QString failure = XvfbDesktop::start();
    if (!failure.isEmpty())
        return failure;

    const QByteArray name = display().toLatin1();
    // A connection of this function's own watches the root window for the window manager's check
    // property; it is closed on return.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(name.constData(), nullptr),
                                                                                 &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return fail(QStringLiteral("no client could connect to ") + QString::fromLatin1(name));
    // The window manager reads no configuration of the user's.
    QProcessEnvironment environment = clientEnvironment();
    // With XDG_CONFIG_HOME removed, the configuration folder defaults to one under this empty
    // temporary HOME.
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    m_windowManager.setProcessEnvironment(environment);
    // --sm-disable keeps openbox from connecting to a session manager.
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // An exit of openbox also ends the wait, so the check is made once more afterwards to tell an
    // exit from success.
    if (!waitUntil([&] {
            return windowManagerRuns(connection.get()) || m_windowManager.state() == QProcess::NotRunning;
        }) || !windowManagerRuns(connection.get()))
        return fail(QStringLiteral("openbox did not take over the screen"));
    return QString();
}

WestonDesktop::WestonDesktop() { m_compositor.setProcessChannelMode(QProcess::MergedChannels); }

WestonDesktop::~WestonDesktop() { stop(m_compositor); }

QString WestonDesktop::logs()
{
    return QStringLiteral("--- compositor ---\n") + QString::fromLocal8Bit(m_compositor.readAllStandardOutput());
}

QString WestonDesktop::start()
{
    const auto fail = [this](const QString &reason) { return reason + QLatin1Char('\n') + logs(); };
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty())
        return fail(QStringLiteral("weston is not installed (scripts/install-deps installs it)"));
    // A runtime folder of its own, private as Wayland wants it.
    if (!m_runtime.isValid()
        || !QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return fail(QStringLiteral("no private runtime folder"));

    // DISPLAY and WAYLAND_DISPLAY are removed so that nothing of the surrounding session reaches
    // weston.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_compositor.setProcessEnvironment(environment);
    m_compositor.start(QStringLiteral("weston"),
                       {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=wayland-pelvarin"),
                        QStringLiteral("--width=1280"), QStringLiteral("--height=1024"), QStringLiteral("--idle-time=0")});
    // A client can connect.
    const QString socket = m_runtime.filePath(QStringLiteral("wayland-pelvarin"));
    // The socket name must match --socket above and the WAYLAND_DISPLAY that environment() gives.
    // An exit of weston ends the wait early, and the state check afterwards reports it as failure.
    if (!waitUntil([&] {
            return m_compositor.state() == QProcess::NotRunning || accepts(socket);
        }) || m_compositor.state() == QProcess::NotRunning)
        return fail(QStringLiteral("weston did not open its socket"));
    return QString();
}

QProcessEnvironment WestonDesktop::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // Wayland clients find the socket by joining XDG_RUNTIME_DIR and WAYLAND_DISPLAY, so both are
    // set to this desktop's values.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-pelvarin"));
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

namespace {
// Unlike the check in windowManagerRuns, only_if_exists is 0, so a missing atom is created;
// XCB_ATOM_NONE comes back only when the request fails.
xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, Reply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}
} // namespace

BottomPanel::~BottomPanel()
{
    // Disconnecting also makes the X server destroy the panel window it created.
    if (m_connection)
        xcb_disconnect(m_connection);
}

QString BottomPanel::show(const QString &display, int height)
{
    // The connection is kept even when it failed, so the destructor still disconnects it.
    m_connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return QStringLiteral("the panel could not connect to ") + display;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // E.g. a screen 1024 pixels high and a height of 40 put the panel's top edge at y 984.
    const int top = screen->height_in_pixels - height;
    const xcb_window_t panel = xcb_generate_id(m_connection);
    const uint32_t values[] = {screen->black_pixel};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, panel, screen->root, 0, int16_t(top),
                      screen->width_in_pixels, uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    const xcb_atom_t type = atomNamed(m_connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = atomNamed(m_connection, "_NET_WM_WINDOW_TYPE_DOCK");
    // The window type holds one atom, the dock type, which marks the window as a panel rather than
    // an application window.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, type, XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then the start and end of each strut along
    // its edge: the bottom one across the whole width.
    const uint32_t strut[12] = {0, 0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, 0,
                                uint32_t(screen->width_in_pixels - 1)};
    // The strut ends are inclusive, so the bottom strut runs from 0 to width - 1, e.g. 1279 on a
    // screen 1280 pixels wide.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atomNamed(m_connection, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    // _NET_WM_STRUT takes only the first four values of the same array: left, right, top and
    // bottom.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, panel, atomNamed(m_connection, "_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut);
    // A window manager still starting up can lose the request to map a
    // window: the request is made again while the panel is not shown.
    QDeadlineTimer again(0);
    // The map state is read back from the server each time; VIEWABLE means the window and all its
    // ancestors are mapped.
    const auto mapped = [this, panel] {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, Reply> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, panel), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    };
    // Once the strut is taken off, the work area spans the full width and everything above the
    // panel, e.g. 0, 0, 1280 x 984.
    const QRect expected(0, 0, screen->width_in_pixels, top);
    if (!waitUntil([&] {
            // again starts expired, so the first pass maps the window at once; after that the
            // request is repeated at most every 500 ms while the panel stays unmapped.
            if (!mapped() && again.hasExpired()) {
                xcb_map_window(m_connection, panel);
                xcb_flush(m_connection);
                again.setRemainingTime(500);
            }
            return workArea() == expected;
        }))
        return QStringLiteral("the work area stayed %1, %2, %3 x %4 with the panel mapped")
            .arg(workArea().x())
            .arg(workArea().y())
            .arg(workArea().width())
            .arg(workArea().height());
    return QString();
}

QRect BottomPanel::workArea() const
{
    // Before show has connected there is no display to ask.
    if (!m_connection)
        return QRect();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // The length is counted in 32-bit units, so this asks for four values: the x, y, width and
    // height that _NET_WORKAREA lists first, those of the first desktop.
    const std::unique_ptr<xcb_get_property_reply_t, Reply> property(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, root, atomNamed(m_connection, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    // With a format other than 32 or fewer than 16 bytes, the property holds no complete
    // rectangle.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 16)
        return QRect();
    const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(property.get()));
    return QRect(int(value[0]), int(value[1]), int(value[2]), int(value[3]));
}

QRect outerFrame(xcb_connection_t *connection, std::uint32_t window)
{
    xcb_window_t outer = window;
    // Climbs parents until the next one is the root. With a reparenting window manager that stops
    // at the frame; otherwise it stops at the window itself.
    for (;;) {
        const std::unique_ptr<xcb_query_tree_reply_t, Reply> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, outer), nullptr));
        if (!tree)
            return QRect();
        // A parent of none means the window is the root itself, which also ends the climb.
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        outer = tree->parent;
    }
    const std::unique_ptr<xcb_get_geometry_reply_t, Reply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, outer), nullptr));
    if (!geometry)
        return QRect();
    // X reports the size without the border, which lies on every side, so it is added twice, e.g.
    // 800 x 600 with border 1 gives 802 x 602. x and y are the outer corner relative to the
    // parent, here the root, so they are screen positions.
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

} // namespace testing
