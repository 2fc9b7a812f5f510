// Printing on a screen of 120 dots per inch, where the sheet is larger than
// the window and the view scrolls: the page carries the whole sheet, and the
// print moves neither the view nor, in the end, the focus.

#include "support/PrintService.h"
#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/Controls.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

class PrintDensityTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void wholeSheetFromAnyScrollPosition_data();
    void wholeSheetFromAnyScrollPosition();
};

void PrintDensityTest::initTestCase()
{
    if (!printServiceStarted())
        QSKIP("no private print service: scripts/print-service start needs root");
    QVERIFY(usePrintService(m_home));
}

void PrintDensityTest::cleanup() { QVERIFY(waitForIdle()); }

void PrintDensityTest::wholeSheetFromAnyScrollPosition_data()
{
    // Where the view stands before the print, as parts of its scroll range.
    QTest::addColumn<double>("scrolled");
    QTest::newRow("top-left") << 0.0;
    QTest::newRow("middle") << 0.5;
}

void PrintDensityTest::wholeSheetFromAnyScrollPosition()
{
    QFETCH(double, scrolled);
    WindowFixture fixture;
    TFormPelvarin05 &window = fixture.startWindow(WindowFixture::Shown::Active);
    auto *scroll = qobject_cast<QScrollArea *>(window.clientArea()->parentWidget());
    QVERIFY(scroll);
    QWidget *sheet = scroll->widget();
    // The sheet at 120 dots per inch is larger than the window.
    QCOMPARE(sheet->size(), QSize(1273, 915));
    QVERIFY(window.clientArea()->width() < sheet->width());
    QVERIFY(window.clientArea()->height() < sheet->height());
    // The whole sheet as its own widget draws it, without the panel and the box.
    window.PanelButtons->hide();
    window.GroupBoxStart->hide();
    QImage expected(sheet->size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    sheet->render(&expected);
    window.GroupBoxStart->show();
    window.PanelButtons->show();
    window.ButtonNew->setFocus();
    QCOMPARE(window.sheetImageSize(), sheet->size());

    QScrollBar *across = scroll->horizontalScrollBar();
    QScrollBar *down = scroll->verticalScrollBar();
    QVERIFY(across->maximum() > 0 && down->maximum() > 0);
    across->setValue(qRound(across->maximum() * scrolled));
    down->setValue(qRound(down->maximum() * scrolled));
    const QPoint view(across->value(), down->value());
    QCOMPARE(view.isNull(), scrolled == 0.0);
    // A button of the panel holds the focus, as at start.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.ButtonNew));

    const QStringList before = pdfFiles(DefaultQueue);
    DialogAnswerer answerer;
    window.ButtonPrintOut->click();
    QCOMPARE(answerer.texts(), QStringList());
    const QStringList files = newPdfFiles(DefaultQueue, before);
    QCOMPARE(files.size(), 1);

    // The page holds the heading's left end, every row with its items and the
    // answer column: the whole sheet, stretched to the page.
    const QImage page = uprightPage(pdfRaster(files.first(), RasterDotsPerInch));
    const int difference = differenceFromSheet(page, expected);
    QVERIFY2(difference <= Tolerance, qPrintable(QString::number(difference)));
    // A view taken from the scroll position would differ where the rows are.
    QImage shifted(expected.size(), QImage::Format_RGB32);
    shifted.fill(Qt::white);
    sheet->render(&shifted, -QPoint(across->maximum(), 0));
    QVERIFY(differenceFromSheet(page, shifted) > 2 * Tolerance);

    // The view stays where it was, and the focus comes back to the button.
    QCOMPARE(QPoint(across->value(), down->value()), view);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(window.ButtonNew));
}

PELVARIN_TEST_MAIN_ON_SCREEN(PrintDensityTest, 120)
#include "tst_printdensity.moc"
