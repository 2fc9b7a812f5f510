/*
 * Tests three pieces of printing arithmetic: fitting an image into the printable area with its
 * proportions kept, turning a printer's portrait hardware margins into landscape ones, and MulDiv,
 * a multiply and divide rounded to the nearest int. Each slot reads its rows from the matching
 * _data slot. The fitting rows work out the other side as a rounded product over a quotient, with
 * one side filled to the area.
 */
#include "common/MulDiv.h"
#include "output/FitToPage.h"
#include "toolkit/PrinterObject.h"

#include <QTest>

#include <limits>
#include <string>

namespace output {
// Shown by QCOMPARE when two sizes differ.
char *toString(const PrintedSize &s)
{
    // QCOMPARE finds this overload by argument-dependent lookup in output, and QTest frees the
    // string with delete[], which matches qstrdup.
    return qstrdup((std::to_string(s.width) + " x " + std::to_string(s.height)).c_str());
}
} // namespace output

class TestFitToPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitToPage_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<int>("printedWidth");
        QTest::addColumn<int>("printedHeight");

        // At the full height of 400 the width is 100 * 400 / 70 = 571.4, rounded to 571, which
        // fits within 600.
        QTest::newRow("fills the height, blank strip at the right") << 100 << 70 << 600 << 400 << 571 << 400;
        // At full height 571 would exceed 500, so the width is filled and the height is 500 * 70 /
        // 100 = 350.
        QTest::newRow("fills the width, blank strip at the bottom") << 100 << 70 << 500 << 400 << 500 << 350;
        // 3 * 7 / 2 = 10.5 rounds up to 11, exactly the area's width, so the full height of 7 is
        // kept.
        QTest::newRow("10.5 rounds to 11, not below 11") << 3 << 2 << 11 << 7 << 11 << 7;
        // 1 * 4 / 3 rounds to 1, equal to the area's width, and on that tie the width is filled,
        // giving a height of 1 * 3 / 1 = 3.
        QTest::newRow("width at full height equal to the area's: fits the width") << 1 << 3 << 1 << 4 << 1 << 3;
        QTest::newRow("same proportions fill the area") << 200 << 100 << 600 << 300 << 600 << 300;
        QTest::newRow("same proportions, smaller area") << 1020 << 732 << 510 << 366 << 510 << 366;
        QTest::newRow("one pixel short of the width fills the height") << 100 << 70 << 572 << 400 << 571 << 400;
        // 1020 * 9583 / 732 = 13353.4, so 13353 x 9583 fits inside the 13699 width.
        QTest::newRow("sheet on A4 landscape at 1200 dpi") << 1020 << 732 << 13699 << 9583 << 13353 << 9583;
        QTest::newRow("tall image") << 100 << 1000 << 600 << 400 << 40 << 400;
        // At full height the width would be 150000, so the width is filled, and 40000 * 100000 =
        // 4,000,000,000 passes the int range before the division by 60000 gives 66666.7, rounded
        // to 66667.
        QTest::newRow("products beyond 32 bits") << 60000 << 40000 << 100000 << 100000 << 100000 << 66667;
        // Any zero side of the image gives 0 x 0.
        QTest::newRow("no width: nothing drawn") << 0 << 70 << 600 << 400 << 0 << 0;
        QTest::newRow("no height: nothing drawn") << 100 << 0 << 600 << 400 << 0 << 0;
        QTest::newRow("no size at all") << 0 << 0 << 600 << 400 << 0 << 0;
    }

    void fitToPage()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, pageWidth);
        QFETCH(int, pageHeight);
        QFETCH(int, printedWidth);
        QFETCH(int, printedHeight);
        QCOMPARE(output::fitToPage(w, h, pageWidth, pageHeight), (output::PrintedSize{printedWidth, printedHeight}));
    }

    // A printer's portrait hardware margins (left, top, right, bottom) and
    // what it cannot print on a landscape page, whichever way it turns it.
    void landscapeMargins_data()
    {
        QTest::addColumn<QMarginsF>("portrait");
        QTest::addColumn<QMarginsF>("landscape");
        QTest::newRow("none") << QMarginsF(0, 0, 0, 0) << QMarginsF(0, 0, 0, 0);
        QTest::newRow("office laser, A4 18 36 577 806") << QMarginsF(18, 36, 18, 36) << QMarginsF(36, 18, 36, 18);
        // Each landscape side gets the larger of the two portrait sides it can come from: left and
        // right become max(top, bottom) = 40, and top and bottom become max(left, right) = 30.
        QTest::newRow("four differ") << QMarginsF(10, 40, 30, 20) << QMarginsF(40, 30, 40, 30);
        QTest::newRow("bottom larger than top") << QMarginsF(12, 5, 12, 33) << QMarginsF(33, 12, 33, 12);
    }
    void landscapeMargins()
    {
        QFETCH(QMarginsF, portrait);
        QFETCH(QMarginsF, landscape);
        QCOMPARE(toolkit::landscapeMargins(portrait), landscape);
    }

    void mulDiv_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("c");
        QTest::addColumn<int>("expected");

        const int maxInt = std::numeric_limits<int>::max();
        const int minInt = std::numeric_limits<int>::min();
        QTest::newRow("exact") << 6 << 4 << 3 << 8;
        QTest::newRow("571.4 down") << 100 << 400 << 70 << 571;
        QTest::newRow("7.33 down") << 2 << 11 << 3 << 7;
        QTest::newRow("2.67 up") << 8 << 1 << 3 << 3;
        // Halves round away from zero for every sign of every operand, as the rows below show.
        QTest::newRow("2.5 away from zero") << 5 << 1 << 2 << 3;
        QTest::newRow("0.5 away from zero") << 1 << 1 << 2 << 1;
        QTest::newRow("-2.5, a negative") << -5 << 1 << 2 << -3;
        QTest::newRow("-2.5, b negative") << 5 << -1 << 2 << -3;
        QTest::newRow("-2.5, c negative") << 5 << 1 << -2 << -3;
        QTest::newRow("2.5, a and c negative") << -5 << 1 << -2 << 3;
        QTest::newRow("-2.5, all negative") << -5 << -1 << -2 << -3;
        QTest::newRow("-0.5 away from zero") << -1 << 1 << 2 << -1;
        // -7 / 3 = -2.33 rounds to -2, and -8 / 3 = -2.67 rounds to -3.
        QTest::newRow("-2.33 toward zero") << -7 << 1 << 3 << -2;
        QTest::newRow("-2.67 away from zero") << -8 << 1 << 3 << -3;
        QTest::newRow("zero product") << 0 << 5 << 3 << 0;
        // The product 10^15 needs 64 bits before the division brings it back into range.
        QTest::newRow("product beyond 32 bits") << 100000 << 100000 << 100000 << 100000;
        // 2 * maxInt passes the int range, but the quotient fits.
        QTest::newRow("largest quotient") << maxInt << 2 << 2 << maxInt;
        QTest::newRow("lowest quotient") << minInt << 3 << 3 << minInt;
        // A zero divisor, or a quotient outside the int range, gives -1.
        QTest::newRow("division by zero gives -1") << 5 << 7 << 0 << -1;
        QTest::newRow("overflowing quotient gives -1") << maxInt << 2 << 1 << -1;
        // minInt / -1 would be maxInt + 1.
        QTest::newRow("lowest int over -1 overflows") << minInt << 1 << -1 << -1;
    }

    void mulDiv()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, c);
        QFETCH(int, expected);
        QCOMPARE(common::MulDiv(a, b, c), expected);
    }
};

QTEST_APPLESS_MAIN(TestFitToPage)
#include "tst_fittopage.moc"
