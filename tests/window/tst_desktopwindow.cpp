// The window as the desktop sees it: its icon, the start requests of the
// window system (maximised, minimised), which never stretch the layout, and
// the desktop's colour scheme, which never reaches the sheet.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Controls.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <algorithm>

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

// A dark desktop scheme as a platform theme sets it (near-white text on dark
// fields), for the life of the object.
class DarkScheme {
public:
    DarkScheme() : m_previous(QApplication::palette())
    {
        QPalette dark;
        const QList<QPair<QPalette::ColorRole, QColor>> colours{
            {QPalette::Window, QColor(32, 35, 38)},      {QPalette::WindowText, QColor(252, 252, 252)},
            {QPalette::Base, QColor(20, 22, 24)},        {QPalette::AlternateBase, QColor(29, 31, 34)},
            {QPalette::Text, QColor(252, 252, 252)},     {QPalette::Button, QColor(41, 44, 48)},
            {QPalette::ButtonText, QColor(252, 252, 252)}, {QPalette::Light, QColor(64, 69, 76)},
            {QPalette::Midlight, QColor(52, 57, 62)},    {QPalette::Mid, QColor(36, 39, 43)},
            {QPalette::Dark, QColor(18, 20, 21)},        {QPalette::Shadow, QColor(0, 0, 0)},
            {QPalette::Highlight, QColor(61, 174, 233)}, {QPalette::HighlightedText, QColor(252, 252, 252)},
            {QPalette::BrightText, QColor(255, 255, 255)}, {QPalette::ToolTipBase, QColor(41, 44, 48)},
            {QPalette::ToolTipText, QColor(252, 252, 252)}, {QPalette::PlaceholderText, QColor(161, 169, 177)}};
        for (const auto &[role, colour] : colours)
            dark.setColor(role, colour);
        QApplication::setPalette(dark);
    }
    ~DarkScheme() { QApplication::setPalette(m_previous); }
    DarkScheme(const DarkScheme &) = delete;
    DarkScheme &operator=(const DarkScheme &) = delete;

private:
    QPalette m_previous;
};

// Whether a control's rectangle in a picture shows dark text on white: mostly
// white or nearly white pixels (a dense font's grey edges among them), and
// some close to black.
bool darkOnWhite(const QImage &picture, const QRect &rect, QString *why)
{
    int white = 0;
    int dark = 0;
    int darkest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int grey = qGray(pixel);
            darkest = std::min(darkest, grey);
            if (grey >= 192)
                ++white;
            else if (grey < 64)
                ++dark;
        }
    *why = QStringLiteral("%1 light and %2 dark of %3 pixels, darkest grey %4")
               .arg(white)
               .arg(dark)
               .arg(rect.width() * rect.height())
               .arg(darkest);
    return dark > 0 && white * 2 > rect.width() * rect.height();
}

} // namespace

class DesktopWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::WindowFixture> m_fixture;

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<testing::WindowFixture>();
        m_fixture->startWindow(testing::WindowFixture::Shown::No);
    }
    void cleanup() { m_fixture.reset(); }

    void iconIs32PixelsIn16Colours();
    void startRequest_data();
    void startRequest();
    void darkSchemeKeepsTheSheetBlackOnWhite_data();
    void darkSchemeKeepsTheSheetBlackOnWhite();
};

// The window shows the application's icon: a 32 x 32 picture of at most 16
// colours and a 48 x 48 one as it appears, with larger pictures of the same
// drawing for today's desktops once it has been painted.
void DesktopWindowTest::iconIs32PixelsIn16Colours()
{
    TFormPelvarin05 &window = m_fixture->window();
    QCOMPARE(window.windowIcon().availableSizes(), (QList<QSize>{QSize(32, 32), QSize(48, 48)}));
    testing::showWindow(window);
    QTRY_VERIFY(window.windowIcon().availableSizes().contains(QSize(256, 256)));
    const QIcon icon = window.windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const QSize size : {QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128)})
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

    TFormPelvarin05 &window = m_fixture->window();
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

void DesktopWindowTest::darkSchemeKeepsTheSheetBlackOnWhite_data()
{
    QTest::addColumn<bool>("printed");

    QTest::newRow("on screen") << false;
    QTest::newRow("sheet image") << true;
}

// Under a dark desktop scheme the sheet keeps the layout's colours: heading,
// prices and footer read black on white, on screen and in the image that is
// printed, and the button panel keeps a light button face with dark captions.
void DesktopWindowTest::darkSchemeKeepsTheSheetBlackOnWhite()
{
    QFETCH(bool, printed);

    m_fixture->endWindow();
    const DarkScheme scheme;
    TFormPelvarin05 &window = m_fixture->startWindow();

    toolkit::SheetLabel *price = nullptr;
    for (QWidget *item : testing::itemsOf(window, 1))
        if (!price)
            price = qobject_cast<toolkit::SheetLabel *>(item);
    QVERIFY(price);

    QWidget *client = window.clientArea();
    QImage picture;
    if (printed) {
        // As a print draws it: button panel and settings box hidden.
        window.PanelButtons->hide();
        window.GroupBoxStart->hide();
        picture = QImage(client->size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        client->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        window.PanelButtons->show();
        window.GroupBoxStart->show();
    } else {
        picture = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The button panel: light face between the buttons, a dark caption.
        const QPoint gap = window.ButtonPrinterSetup->geometry().topRight() + QPoint(3, 12);
        const QColor face = picture.pixel(window.PanelButtons->mapTo(client, gap));
        QVERIFY2(qGray(face.rgb()) > 200, qPrintable(face.name()));
        const QRect caption(window.ButtonNew->mapTo(client, QPoint(4, 4)), window.ButtonNew->size() - QSize(8, 8));
        int dark = 0;
        for (int y = caption.top(); y <= caption.bottom(); ++y)
            for (int x = caption.left(); x <= caption.right(); ++x)
                dark += qGray(picture.pixel(x, y)) < 64 ? 1 : 0;
        QVERIFY2(dark > 0, "the caption of 更新(&N) is not dark");
    }

    for (QWidget *control : {static_cast<QWidget *>(window.LabelMondai), static_cast<QWidget *>(price),
                             static_cast<QWidget *>(window.LabelHyoudai)}) {
        const QRect rect(control->mapTo(client, QPoint()), control->size());
        QString why;
        QVERIFY2(darkOnWhite(picture, rect, &why), qPrintable(control->objectName() + QStringLiteral(": ") + why));
    }
}

// A screen larger than the window, so that maximising has room to show.
PELVARIN_TEST_MAIN_ON_SCREEN(DesktopWindowTest, 96)

#include "tst_desktopwindow.moc"
