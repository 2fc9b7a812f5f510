// The window under real window managers, where it has a frame and caption bar
// that the offscreen platform does not draw: openbox on Xvfb at 96 and 120
// dots per inch, also on a small screen with a panel, and Wayland under
// weston, where Qt draws the frame itself.
// Each case starts its desktop and runs this program again on it as a child
// ("--child <case>"), which builds the window in a folder holding the sample
// data and prints what it measured, one "name value" line each.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowManagers.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"

#include <QApplication>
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

#include <cstdio>
#include <cstdlib>
#include <memory>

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

int runChild(int argc, char *argv[])
{
    const QByteArray which = argv[2];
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
