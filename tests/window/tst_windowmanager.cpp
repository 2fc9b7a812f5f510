// The window under real window managers, where it has a frame and caption bar
// that the offscreen platform does not draw: openbox on Xvfb at 96 and 120
// dots per inch, also on a small screen with a panel, and Wayland under
// weston, where Qt draws the frame itself; and under a window manager of its
// own on Xvfb that is asked for the frame and never answers, or answers only
// once the window is shown.
// Each case starts its desktop and runs this program again on it as a child
// ("--child <case>"), which builds the window in a folder holding the sample
// data and prints what it measured, one "name value" line each.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowManagers.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The window's frame as laid out: at left 0, top 1 on the screen, 1036 x 767
// from outer edge to outer edge.
constexpr QRect LayoutFrame(0, 1, 1036, 767);
const QString KindsFileMessage = QStringLiteral("'買い物の種類.txt'が無いか、または壊れています。");
const QString KindsFile = QStringLiteral("買う物/買う物の種類.txt");

// ----- the child: the window on the desktop it was started on -----

void report(const QString &name, const QString &value)
{
    std::fputs((name + QLatin1Char(' ') + value + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

QString text(const QRect &rect)
{
    return QStringLiteral("%1 %2 %3 %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A top-level window's rectangle from outer edge to outer edge: on X11 as the
// server has it at this moment (the window manager's frame), elsewhere as Qt
// knows it (on Wayland Qt draws the frame).
QRect outerOf(QWidget *window)
{
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return testing::outerFrame(x11->connection(), std::uint32_t(window->winId()));
    return window->frameGeometry();
}

// The number of lines of dark text in a picture on a light ground: bands of
// rows holding dark pixels, apart from each other.
int textLines(const QImage &picture)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < picture.width() && !ink; ++x)
            ink = qGray(picture.pixel(x, y)) < 128;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

class FirstPaint : public QObject {
public:
    explicit FirstPaint(TFormPelvarin05 &window) : m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && !m_seen && widget && widget->window() == &m_window) {
            m_seen = true;
            report(QStringLiteral("outer"), text(outerOf(&m_window)));
            report(QStringLiteral("client"), text(m_window.geometry()));
            report(QStringLiteral("work-area"), text(m_window.screen()->availableGeometry()));
            auto *scroll = m_window.findChild<QScrollArea *>();
            report(QStringLiteral("scroll-bars"),
                   QStringLiteral("%1 %2")
                       .arg(scroll->horizontalScrollBar()->isVisible())
                       .arg(scroll->verticalScrollBar()->isVisible()));
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormPelvarin05 &m_window;
    bool m_seen = false;
};

// The window's rectangle on the server once Qt knows the frame the window
// manager reported and the window has taken the place it asked for in it;
// at most 10 s after it was shown. With a window manager that does not
// reparent, the window's own rectangle.
int showWindowFitted()
{
    TFormPelvarin05 window;
    window.show();
    const QDeadlineTimer deadline(10000);
    QRect onServer;
    do {
        QTest::qWait(20);
        onServer = outerOf(&window);
    } while (!deadline.hasExpired() && (window.frameGeometry() == window.geometry() || onServer != window.geometry()));
    report(QStringLiteral("client"), text(onServer));
    return 0;
}

// The window's outer frame when the first of its controls is painted.
int showWindow()
{
    TFormPelvarin05 window;
    FirstPaint firstPaint(window);
    QApplication::instance()->installEventFilter(&firstPaint);
    window.show();
    return QApplication::exec();
}

// The message dialog that comes up while the window is built without a kinds
// file, once the window manager shows it.
int showMessage()
{
    testing::DialogAnswerer answerer({[](QWidget *dialog) {
        // The run's own time limit ends a dialog that the desktop never shows.
        while (!QTest::qWaitForWindowExposed(dialog)) {
        }
        auto *label = dialog->findChild<QLabel *>();
        if (label) {
            report(QStringLiteral("text"), label->text());
            report(QStringLiteral("lines"), QString::number(textLines(label->grab().toImage())));
            report(QStringLiteral("text-height"), QString::number(label->height()));
            report(QStringLiteral("line-height"), QString::number(QFontMetrics(label->font()).height()));
        }
        // What the caption needs in a title bar: its text in the title bar
        // font, bold as openbox draws it, and the frame buttons beside it.
        QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        titleFont.setBold(true);
        report(QStringLiteral("caption-needs"),
               QString::number(QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + 150));
        report(QStringLiteral("outer"), text(outerOf(dialog)));
        qobject_cast<QDialog *>(dialog)->accept();
    }});
    TFormPelvarin05 window;
    return 0;
}

// The frame a window manager of this test gives every window: left, right,
// top, bottom.
constexpr std::array<std::uint32_t, 4> QuietFrame{4, 4, 24, 4};

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A window manager that lists _NET_REQUEST_FRAME_EXTENTS and
// _NET_FRAME_EXTENTS among the hints it supports but never answers the
// request. It maps and configures windows as they ask, without frames of its
// own; with `late` it sets a window's _NET_FRAME_EXTENTS (QuietFrame) once it
// has mapped the window. Prints "ready" once it has taken over the screen,
// then "request <window> <ns>" and "map <window> <ns>" as each request and
// each map request arrive, with the monotonic clock at their arrival.
int runQuietWindowManager(bool late)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t *error = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &redirect))) {
        std::free(error);
        return 1;
    }
    const xcb_atom_t request = atomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    const xcb_atom_t check = atomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t checkWindow = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, checkWindow, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, checkWindow, check, XCB_ATOM_WINDOW, 32, 1, &checkWindow);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, check, XCB_ATOM_WINDOW, 32, 1, &checkWindow);
    const std::array<xcb_atom_t, 2> supported{request, extents};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atomNamed(connection, "_NET_SUPPORTED"),
                        XCB_ATOM_ATOM, 32, std::uint32_t(supported.size()), supported.data());
    xcb_flush(connection);
    report(QStringLiteral("ready"), QString());

    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const long long now = monotonicNanoseconds();
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (message->type == request)
                report(QStringLiteral("request"), QStringLiteral("%1 %2").arg(message->window).arg(now));
            break;
        }
        case XCB_MAP_REQUEST: {
            const xcb_window_t window = reinterpret_cast<const xcb_map_request_event_t *>(event)->window;
            report(QStringLiteral("map"), QStringLiteral("%1 %2").arg(window).arg(now));
            xcb_map_window(connection, window);
            if (late)
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, extents, XCB_ATOM_CARDINAL, 32,
                                    std::uint32_t(QuietFrame.size()), QuietFrame.data());
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto *configure = reinterpret_cast<const xcb_configure_request_event_t *>(event);
            // The values in the order of their mask bits.
            const std::array<std::pair<std::uint16_t, std::uint32_t>, 7> fields{{
                {XCB_CONFIG_WINDOW_X, std::uint32_t(configure->x)},
                {XCB_CONFIG_WINDOW_Y, std::uint32_t(configure->y)},
                {XCB_CONFIG_WINDOW_WIDTH, configure->width},
                {XCB_CONFIG_WINDOW_HEIGHT, configure->height},
                {XCB_CONFIG_WINDOW_BORDER_WIDTH, configure->border_width},
                {XCB_CONFIG_WINDOW_SIBLING, configure->sibling},
                {XCB_CONFIG_WINDOW_STACK_MODE, configure->stack_mode},
            }};
            std::vector<std::uint32_t> values;
            for (const auto &[bit, value] : fields)
                if (configure->value_mask & bit)
                    values.push_back(value);
            xcb_configure_window(connection, configure->window, configure->value_mask, values.data());
            break;
        }
        default:
            break;
        }
        std::free(event);
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
    return 0;
}

int runChild(int argc, char *argv[])
{
    const QByteArray which = argv[2];
    // The window manager needs no application object.
    if (which == "quiet-manager" || which == "late-manager")
        return runQuietWindowManager(which == "late-manager");
    toolkit::prepareProcess();
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    testing::prepareTestApplication(application);
    QTimer::singleShot(60000, [] {
        report(QStringLiteral("timeout"), QStringLiteral("60 s"));
        std::_Exit(3);
    });
    Q_UNUSED(argc);
    if (which == "window")
        return showWindow();
    if (which == "message")
        return showMessage();
    if (which == "fitted")
        return showWindowFitted();
    return 2;
}

// ----- the test: desktops and the child's results -----

std::unique_ptr<testing::Desktop> desktopFor(const QString &name, int dotsPerInch)
{
    if (name == QStringLiteral("weston"))
        return std::make_unique<testing::WestonDesktop>();
    return std::make_unique<testing::OpenboxDesktop>(dotsPerInch);
}

QRect rectOf(const QString &value)
{
    const QStringList parts = value.split(QLatin1Char(' '));
    if (parts.size() != 4)
        return QRect();
    return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

private:
    // Runs this program's child case on the desktop in the current folder and
    // gives its results; a failed run fails the test with the logs.
    bool runOn(testing::Desktop &desktop, const char *which, QMap<QString, QString> &results);

private Q_SLOTS:
    void outerSizeFromFirstPaint_data();
    void outerSizeFromFirstPaint();
    void messageOnOneLine_data();
    void messageOnOneLine();
    void frameRequestNeverAnswered();
    void frameAnsweredAfterShow();
    void insideSmallWorkArea_data();
    void insideSmallWorkArea();
};

bool WindowManagerTest::runOn(testing::Desktop &desktop, const char *which, QMap<QString, QString> &results)
{
    QProcess child;
    child.setProcessEnvironment(desktop.environment());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(which)});
    const bool finished = child.waitForFinished(90000);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        results.insert(line.left(space), line.mid(space + 1));
    }
    if (finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        return true;
    qWarning().noquote() << "the child ended with" << child.exitCode() << "\n--- child ---\n"
                         << output << errors << desktop.logs();
    return false;
}

void WindowManagerTest::outerSizeFromFirstPaint_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<int>("dotsPerInch");

    QTest::newRow("openbox, 96 dpi") << QStringLiteral("openbox") << 96;
    QTest::newRow("openbox, 120 dpi") << QStringLiteral("openbox") << 120;
    QTest::newRow("weston") << QStringLiteral("weston") << 96;
}

// From its first paint the window measures 1036 x 767 from outer edge to
// outer edge, frame and caption bar included, and under openbox its frame
// lies at the layout's position; at 120 dpi the frame is taller, the window
// not.
void WindowManagerTest::outerSizeFromFirstPaint()
{
    QFETCH(QString, desktop);
    QFETCH(int, dotsPerInch);

    const testing::WindowFixture fixture;
    const std::unique_ptr<testing::Desktop> session = desktopFor(desktop, dotsPerInch);
    const QString failure = session->start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QMap<QString, QString> results;
    QVERIFY(runOn(*session, "window", results));
    const QRect outer = rectOf(results.value(QStringLiteral("outer")));
    const QRect client = rectOf(results.value(QStringLiteral("client")));
    // There is a frame, and the client area lies inside it.
    QVERIFY2(client.height() < outer.height(), qPrintable(results.value(QStringLiteral("client"))));
    QCOMPARE(outer.size(), LayoutFrame.size());
    // Wayland leaves the place of a window to the compositor.
    if (desktop == QStringLiteral("openbox"))
        QCOMPARE(outer.topLeft(), LayoutFrame.topLeft());
}

void WindowManagerTest::messageOnOneLine_data()
{
    QTest::addColumn<int>("dotsPerInch");

    QTest::newRow("openbox, 96 dpi") << 96;
    QTest::newRow("openbox, 120 dpi") << 120;
}

// Without a kinds file the message dialog holds its message on one line, and
// is wide enough for its whole caption in the title bar.
void WindowManagerTest::messageOnOneLine()
{
    QFETCH(int, dotsPerInch);

    const testing::WindowFixture fixture;
    QVERIFY(QFile::remove(KindsFile));
    testing::OpenboxDesktop session(dotsPerInch);
    const QString failure = session.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    QMap<QString, QString> results;
    QVERIFY(runOn(session, "message", results));
    QCOMPARE(results.value(QStringLiteral("text")), KindsFileMessage);
    QCOMPARE(results.value(QStringLiteral("lines")), QStringLiteral("1"));
    const int textHeight = results.value(QStringLiteral("text-height")).toInt();
    const int lineHeight = results.value(QStringLiteral("line-height")).toInt();
    QVERIFY2(textHeight > 0 && textHeight < 2 * lineHeight,
             qPrintable(QStringLiteral("%1 for lines of %2").arg(textHeight).arg(lineHeight)));
    const int width = rectOf(results.value(QStringLiteral("outer"))).width();
    const int needs = results.value(QStringLiteral("caption-needs")).toInt();
    QVERIFY2(needs > 150 && width >= needs, qPrintable(QStringLiteral("%1 wide, %2 needed").arg(width).arg(needs)));
}

namespace {

// Starts this program's window manager case on the desktop and waits until it
// has taken over the screen; a failure fails the test with its output.
bool startWindowManager(testing::Desktop &desktop, const char *which, QProcess &manager)
{
    manager.setProcessEnvironment(desktop.environment());
    manager.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(which)});
    const QDeadlineTimer deadline(20000);
    QByteArray output;
    while (!output.contains("ready") && manager.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        manager.waitForReadyRead(100);
        output += manager.readAllStandardOutput();
    }
    if (output.contains("ready"))
        return true;
    qWarning().noquote() << "the window manager did not start:" << output << manager.readAllStandardError()
                         << desktop.logs();
    return false;
}

// Stops the window manager and gives, for each window shown, the
// milliseconds from its first request for the frame to its map request, in
// order. (The server may give a later window the id of an earlier one.)
QList<double> requestToMap(QProcess &manager)
{
    manager.terminate();
    manager.waitForFinished(5000);
    QMap<QByteArray, long long> requested;
    QList<double> gaps;
    for (const QByteArray &line : manager.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            continue;
        const QByteArray &window = fields[1];
        const long long at = fields[2].toLongLong();
        if (fields[0] == "request" && !requested.contains(window))
            requested.insert(window, at);
        else if (fields[0] == "map" && requested.contains(window))
            gaps.append(double(at - requested.take(window)) / 1e6);
    }
    return gaps;
}

} // namespace

// A window manager that offers to tell the frame beforehand but never
// answers delays the window by the bounded wait only: the window is mapped
// within 60 ms of its request. The bound is the program's; a busy machine
// can only add to what a run measures, so of three runs the fastest counts.
void WindowManagerTest::frameRequestNeverAnswered()
{
    const testing::WindowFixture fixture;
    testing::XvfbDesktop session(96);
    const QString failure = session.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QProcess manager;
    QVERIFY(startWindowManager(session, "quiet-manager", manager));

    for (int run = 0; run < 3; ++run) {
        QMap<QString, QString> results;
        QVERIFY(runOn(session, "window", results));
        // Shown without a frame: the client area has the layout's outer size.
        QCOMPARE(rectOf(results.value(QStringLiteral("client"))).size(), LayoutFrame.size());
    }
    const QList<double> gaps = requestToMap(manager);
    QCOMPARE(gaps.size(), 3);
    const double fastest = *std::min_element(gaps.cbegin(), gaps.cend());
    QStringList shown;
    for (double gap : gaps)
        shown.append(QString::number(gap, 'f', 1));
    const QString measured = shown.join(QStringLiteral(", ")) + QStringLiteral(" ms");
    qInfo().noquote() << "from the request to the map:" << measured;
    QVERIFY2(fastest <= 60, qPrintable(measured));
}

// When the window manager tells the frame only once the window is shown, the
// window then takes the layout's outer size and position with that frame.
void WindowManagerTest::frameAnsweredAfterShow()
{
    const testing::WindowFixture fixture;
    testing::XvfbDesktop session(96);
    const QString failure = session.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QProcess manager;
    QVERIFY(startWindowManager(session, "late-manager", manager));

    QMap<QString, QString> results;
    QVERIFY(runOn(session, "fitted", results));
    const QMargins frame{int(QuietFrame[0]), int(QuietFrame[2]), int(QuietFrame[1]), int(QuietFrame[3])};
    QCOMPARE(rectOf(results.value(QStringLiteral("client"))), LayoutFrame - frame);
    QCOMPARE(requestToMap(manager).size(), 1);
}

void WindowManagerTest::insideSmallWorkArea_data()
{
    QTest::addColumn<int>("dotsPerInch");
    QTest::addColumn<bool>("wider");   // the sheet is wider than the window too

    QTest::newRow("96 dpi") << 96 << false;
    QTest::newRow("144 dpi") << 144 << true;
}

// On a 1366 x 768 screen whose bottom 40 pixels a panel reserves, the work
// area is 1366 x 728 and the window opens inside it at 0, 1, 1036 x 727
// from outer edge to outer edge, from its first paint on, scrolling the
// sheet that no longer fits.
void WindowManagerTest::insideSmallWorkArea()
{
    QFETCH(int, dotsPerInch);
    QFETCH(bool, wider);

    const testing::WindowFixture fixture;
    testing::OpenboxDesktop session(dotsPerInch, QSize(1366, 768));
    const QString failure = session.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    testing::BottomPanel panel;
    const QString panelFailure = panel.show(session.display(), 40);
    QVERIFY2(panelFailure.isEmpty(), qPrintable(panelFailure + QLatin1Char('\n') + session.logs()));

    QMap<QString, QString> results;
    QVERIFY(runOn(session, "window", results));
    const QRect workArea = rectOf(results.value(QStringLiteral("work-area")));
    const QRect outer = rectOf(results.value(QStringLiteral("outer")));
    QCOMPARE(workArea, QRect(0, 0, 1366, 728));
    QVERIFY2(workArea.contains(outer), qPrintable(results.value(QStringLiteral("outer"))));
    QCOMPARE(outer, QRect(0, 1, 1036, 727));
    QCOMPARE(results.value(QStringLiteral("scroll-bars")),
             QStringLiteral("%1 1").arg(wider ? 1 : 0));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    toolkit::prepareProcess();
    QApplication application(argc, argv);
    testing::prepareTestApplication(application);
    WindowManagerTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowmanager.moc"
