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
constexpr int StartMilliseconds = 20000;

// Polls the condition until it holds or the time is up, handling events
// meanwhile.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = StartMilliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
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
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

struct Reply {
    void operator()(void *reply) const { std::free(reply); }
};

// True when the root window of the display names a window manager's check
// window: the window manager has taken over the screen.
bool windowManagerRuns(xcb_connection_t *connection)
{
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    const std::unique_ptr<xcb_intern_atom_reply_t, Reply> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::unique_ptr<xcb_get_property_reply_t, Reply> property(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return property && xcb_get_property_value_length(property.get()) == 4;
}
} // namespace

XvfbDesktop::XvfbDesktop(int dotsPerInch) : m_dotsPerInch(dotsPerInch)
{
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
                                             QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QByteArray number;
    if (!waitUntil([&] {
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() == QProcess::NotRunning;
        }) || !number.contains('\n'))
        return fail(QStringLiteral("Xvfb gave no display"));
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // A client can connect.
    const QByteArray display = m_display.toLatin1();
    xcb_connection_t *connection = nullptr;
    const bool connected = waitUntil([&] {
        if (connection)
            xcb_disconnect(connection);
        connection = xcb_connect(display.constData(), nullptr);
        return xcb_connection_has_error(connection) == 0;
    });
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> owned(connection, &xcb_disconnect);
    if (!connected)
        return fail(QStringLiteral("no client could connect to ") + m_display);

    QProcess resources;
    resources.setProcessEnvironment(clientEnvironment());
    resources.setProcessChannelMode(QProcess::MergedChannels);
    resources.start(QStringLiteral("xrdb"), {QStringLiteral("-nocpp"), QStringLiteral("-merge")});
    resources.write(QStringLiteral("Xft.dpi: %1\n").arg(m_dotsPerInch).toLatin1());
    resources.closeWriteChannel();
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
    QProcessEnvironment environment = clientEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

OpenboxDesktop::OpenboxDesktop(int dotsPerInch) : XvfbDesktop(dotsPerInch)
{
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
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return fail(QStringLiteral("openbox is not installed (scripts/install-deps installs it)"));
    if (!m_home.isValid())
        return fail(QStringLiteral("no temporary home folder"));
    const QString failure = XvfbDesktop::start();
    if (!failure.isEmpty())
        return failure;

    const QByteArray name = display();
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(name.constData(), nullptr),
                                                                                 &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return fail(QStringLiteral("no client could connect to ") + QString::fromLatin1(name));
    // The window manager reads no configuration of the user's.
    QProcessEnvironment environment = clientEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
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
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-pelvarin"));
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

QRect outerFrame(xcb_connection_t *connection, std::uint32_t window)
{
    xcb_window_t outer = window;
    for (;;) {
        const std::unique_ptr<xcb_query_tree_reply_t, Reply> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, outer), nullptr));
        if (!tree)
            return QRect();
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        outer = tree->parent;
    }
    const std::unique_ptr<xcb_get_geometry_reply_t, Reply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, outer), nullptr));
    if (!geometry)
        return QRect();
    const int border = geometry->border_width;
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
}

} // namespace testing
