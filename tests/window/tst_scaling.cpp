// The layout on a screen of 120 dots per inch.

#include "support/TestText.h"
#include "support/WindowFixture.h"
#include "support/WindowSupport.h"
#include "toolkit/ApplicationSetup.h"
#include "toolkit/Controls.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class ScalingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutFollowsTextHeight();
};

void ScalingTest::layoutFollowsTextHeight()
{
    testing::WindowFixture fixture;
    TFormPelvarin05 &window = fixture.startWindow();

    QCOMPARE(window.font().pixelSize(), 15);
    QCOMPARE(window.textHeight(), 15);
    // Left and top scaled by 15/12; widths and heights from the scaled far edges.
    QCOMPARE(window.PanelMondai1->geometry(), QRect(10, 60, 1263, 206));
    QCOMPARE(window.PanelMondai4->geometry(), QRect(10, 675, 1263, 206));
    QCOMPARE(window.GroupBoxStart->geometry(), QRect(1031, 10, 170, 151));
    QCOMPARE(window.ButtonPrintOut->geometry(), QRect(130, 0, 71, 31));
    // Fonts of their own are scaled once; the price labels take 18 points at 120 dpi.
    QCOMPARE(window.LabelMondai->font().pixelSize(), 30);
    QCOMPARE(window.LabelGappiNamae->font().pixelSize(), 34);
    QCOMPARE(window.ButtonPrintOut->font().pixelSize(), 16);
    QCOMPARE(window.LabelHurigana->height(), 15);
    auto *price = qobject_cast<toolkit::SheetLabel *>(window.FindComponent(QStringLiteral("DynLabel1_1")));
    QVERIFY(price);
    QCOMPARE(price->font().pixelSize(), 30);
    // The window keeps its size and scrolls the sheet.
    QCOMPARE(window.frameGeometry().size(), QSize(1036, 767));
    auto *scroll = window.findChild<QScrollArea *>();
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
}

// A screen of 120 logical dots per inch on the offscreen platform.
PELVARIN_TEST_MAIN_ON_SCREEN(ScalingTest, 120)

#include "tst_scaling.moc"
