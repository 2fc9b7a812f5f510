#include "toolkit/WindowFrame.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace toolkit {

namespace {
// How long the first show waits for the window manager's answer: openbox
// answers within a few milliseconds. A window manager that does not answer
// delays the window by no more than this, and an answer that comes later
// still fits the window when it comes.
constexpr int AnswerWaitMilliseconds = 50;

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}
} // namespace

// The window manager's side of the frame on X11: _NET_FRAME_EXTENTS of the
// window (left, right, top, bottom) and the request for it.
class X11Frame {
public:
    X11Frame(xcb_connection_t *connection, xcb_window_t window)
        : m_connection(connection), m_window(window)
    {
        static constexpr std::array<const char *, 3> names{
            "_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED"};
        std::array<xcb_intern_atom_cookie_t, 3> cookies{};
        for (size_t i = 0; i < names.size(); ++i)
            cookies[i] = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(names[i])), names[i]);
        std::array<xcb_atom_t, 3> atoms{};
        for (size_t i = 0; i < names.size(); ++i) {
            const auto reply = owned(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
            atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        m_extents = atoms[0];
        m_request = atoms[1];
        m_supported = atoms[2];
        if (const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_window), nullptr)))
            m_root = tree->root;
    }

    xcb_window_t window() const { return m_window; }
    xcb_atom_t extentsAtom() const { return m_extents; }

    // The window's frame extents as the window manager set them, in native
    // pixels; nothing while it has set none.
    std::optional<QMargins> extents() const
    {
        if (m_extents == XCB_ATOM_NONE)
            return std::nullopt;
        const auto reply = owned(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_window, m_extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
            return std::nullopt;
        const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
    }

    // True when the window manager lists _NET_REQUEST_FRAME_EXTENTS among the
    // hints it supports.
    bool requestSupported() const
    {
        if (m_root == XCB_WINDOW_NONE || m_supported == XCB_ATOM_NONE || m_request == XCB_ATOM_NONE)
            return false;
        const auto reply = owned(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, m_supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
        if (!reply || reply->format != 32)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            if (atoms[i] == m_request)
                return true;
        return false;
    }

    // Asks the window manager to set the extents the window will have, and
    // waits until they are set or the deadline has passed.
    void request(QDeadlineTimer deadline) const
    {
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = m_request;
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
        // The answer is a property the window manager sets; Qt's own thread
        // reads the connection's events, so the property is polled.
        while (!extents() && !deadline.hasExpired())
            QThread::msleep(1);
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_extents = XCB_ATOM_NONE;
    xcb_atom_t m_request = XCB_ATOM_NONE;
    xcb_atom_t m_supported = XCB_ATOM_NONE;
};

WindowFrame::WindowFrame(QWidget *window) : QObject(window), m_window(window->windowHandle())
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection() && m_window) {
        m_x11 = new X11Frame(x11->connection(), xcb_window_t(window->winId()));
        QCoreApplication::instance()->installNativeEventFilter(this);
        if (!m_x11->extents() && m_x11->requestSupported())
            m_x11->request(QDeadlineTimer(AnswerWaitMilliseconds));
    } else if (m_window) {
        m_window->installEventFilter(this);
    }
    m_reported = margins();
}

WindowFrame::~WindowFrame()
{
    if (m_x11)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    delete m_x11;
}

QMargins WindowFrame::margins() const
{
    if (!m_window)
        return QMargins();
    if (!m_x11)
        return m_window->frameMargins();
    const QMargins native = m_x11->extents().value_or(QMargins());
    const qreal ratio = m_window->devicePixelRatio();
    return QMargins(qRound(native.left() / ratio), qRound(native.top() / ratio), qRound(native.right() / ratio),
                    qRound(native.bottom() / ratio));
}

void WindowFrame::checkForChange()
{
    const QMargins now = margins();
    if (now == m_reported)
        return;
    m_reported = now;
    Q_EMIT changed();
}

bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Qt knows its own decorations once the window is on its way to the
    // screen, and at the latest when it is first exposed, before anything of
    // it is drawn.
    if (watched == m_window && event->type() == QEvent::Expose)
        checkForChange();
    return QObject::eventFilter(watched, event);
}

bool WindowFrame::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_x11 || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    if (notify->window == m_x11->window() && notify->atom == m_x11->extentsAtom())
        checkForChange();
    return false;
}

} // namespace toolkit
