// The window as the desktop sees it: its icon, and the start requests of the
// window system (maximised, minimised), which never stretch the layout.

#include "support/TestText.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Controls.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

namespace {

constexpr QSize LayoutSize(1036, 767);
// Problem row 4 as laid out.
constexpr QRect Row4(8, 540, 1010, 165);

// The colours of a picture; every fully transparent pixel counts as one.
QSet<QRgb> coloursOf(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(qAlpha(image.pixel(x, y)) == 0 ? 0u : image.pixel(x, y));
    return colours;
}

QWidget *sheetOf(const TFormPelvarin05 &window) { return window.PanelMondai1->parentWidget(); }

} // namespace

class DesktopWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::TempCwd> m_cwd;
    std::unique_ptr<TFormPelvarin05> m_window;

private Q_SLOTS:
    void init()
    {
        m_cwd = std::make_unique<testing::TempCwd>();
        testing::copySampleData();
        m_window = std::make_unique<TFormPelvarin05>();
    }
    void cleanup()
    {
        m_window.reset();
        m_cwd.reset();
    }

    void iconIs32PixelsIn16Colours();
    void startRequest_data();
    void startRequest();
};

// The window shows the application's icon: a 32 x 32 picture of at most 16
// colours, with larger pictures of the same drawing for today's desktops.
void DesktopWindowTest::iconIs32PixelsIn16Colours()
{
    const QIcon icon = m_window->windowIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const QSize size : {QSize(32, 32), QSize(48, 48), QSize(256, 256)})
        QVERIFY2(sizes.contains(size), qPrintable(QStringLiteral("%1").arg(size.width())));

    const QImage picture = icon.pixmap(QSize(32, 32)).toImage();
    QCOMPARE(picture.size(), QSize(32, 32));
    const QSet<QRgb> colours = coloursOf(picture);
    QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
    // A picture, not an empty square: transparent ground and several colours.
    QVERIFY(colours.contains(0u));
    QVERIFY(colours.size() >= 4);
    // The larger pictures are drawn for their size, not blown up from 32.
    QVERIFY(coloursOf(icon.pixmap(QSize(256, 256)).toImage()).size() > 16);
}

void DesktopWindowTest::startRequest_data()
{
    QTest::addColumn<Qt::WindowState>("request");
    QTest::addColumn<bool>("afterMap");   // the window manager acts on the shown window

    QTest::newRow("maximised at start") << Qt::WindowMaximized << false;
    QTest::newRow("maximised when mapped") << Qt::WindowMaximized << true;
    QTest::newRow("minimised at start") << Qt::WindowMinimized << false;
    QTest::newRow("minimised when mapped") << Qt::WindowMinimized << true;
}

// A start request changes the state of the window, never the layout: the
// maximised window shows white space right of and below the sheet, and a
// window restored from either state has the layout's size again.
void DesktopWindowTest::startRequest()
{
    QFETCH(Qt::WindowState, request);
    QFETCH(bool, afterMap);

    TFormPelvarin05 &window = *m_window;
    QWidget *sheet = sheetOf(window);
    const QSize sheetSize = sheet->size();
    QCOMPARE(window.PanelMondai4->geometry(), Row4);

    if (afterMap) {
        testing::showWindow(window);
        window.setWindowState(request);
    } else {
        window.setWindowState(request);
        window.show();
    }
    QTRY_COMPARE(window.windowState(), request);
    QVERIFY(window.isVisible());

    if (request == Qt::WindowMaximized) {
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QSize screen = window.screen()->availableGeometry().size();
        QTRY_COMPARE(window.frameGeometry().size(), screen);
        // The client area fills the window inside its frame.
        QWidget *client = window.clientArea();
        QCOMPARE(client->size(), window.size());
        // The sheet keeps its place and size at the top left.
        QCOMPARE(sheet->geometry(), QRect(QPoint(0, 0), sheetSize));
        QCOMPARE(window.PanelMondai4->geometry(), Row4);
        auto *scroll = window.findChild<QScrollArea *>();
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
        // White beyond the sheet, right and below.
        const QImage shown = client->grab().toImage();
        QCOMPARE(shown.size(), client->size());
        for (const QPoint point : {QPoint(sheetSize.width() + 20, 20), QPoint(20, sheetSize.height() + 20),
                                   QPoint(shown.width() - 1, shown.height() - 1)})
            QCOMPARE(QColor(shown.pixel(point)), QColor(Qt::white));
    } else {
        QVERIFY(window.isMinimized());
    }

    // Restoring gives the layout's size, the sheet unchanged.
    window.setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(window.frameGeometry().size(), LayoutSize);
    QCOMPARE(sheet->geometry(), QRect(QPoint(0, 0), sheetSize));
    QCOMPARE(window.PanelMondai4->geometry(), Row4);
}

// A screen larger than the window, so that maximising has room to show.
PELVARIN_TEST_MAIN_ON_SCREEN(DesktopWindowTest, 96)

#include "tst_desktopwindow.moc"
