/*
 * Checks the sheet's placement arithmetic with table-driven QTest cases. It covers where a picture
 * sits so its bottom meets the label line, how the cursor moves along a row, and how a label is
 * centred under its picture with halves rounded to even. It also checks whether a rectangle lies
 * inside the box, the widest picture a full row allows, the price font's pixel size per DPI, and
 * the title line's code page 932 bytes. The worked rows chain: each item's x is the previous
 * item's xAfter.
 */
#include "generation/Placement.h"
#include "generation/TitleLine.h"

#include "support/TestText.h"

#include <QTest>

#include <limits>
#include <string>

using generation::Bounds;

// Registers Bounds with Qt's meta-type system, which QTest::addColumn and QFETCH need to hold it
// in a data row.
Q_DECLARE_METATYPE(generation::Bounds)

namespace generation {
// Shown by QCOMPARE when two bounds differ.
char *toString(const Bounds &b)
{
    const std::string text = "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ","
                             + std::to_string(b.width) + "," + std::to_string(b.height) + ")";
    return qstrdup(text.c_str());
}
} // namespace generation

namespace {
// With these values labelTop gives 132 throughout the tests: the line on which pictures stand and
// labels begin.
constexpr int BoxHeight = 166;
constexpr int ItemGap = 10;
constexpr int EdgeMargin = 5;
constexpr int LabelHeight = 24;
} // namespace

class TestPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row of the sheet, item by item: each item starts where the previous
    // one left the cursor, the first at ItemGap.
    void workedExample_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("labelWidth");
        QTest::addColumn<Bounds>("picture");
        QTest::addColumn<int>("xAfter");
        QTest::addColumn<Bounds>("label");

        QTest::newRow("item 1") << 10 << 80 << 60 << 60 << Bounds{10, 72, 80, 60} << 100 << Bounds{20, 132, 60, 24};
        QTest::newRow("item 2") << 100 << 45 << 40 << 48 << Bounds{100, 92, 45, 40} << 155 << Bounds{98, 132, 48, 24};
        // Item 3's doubled centre 2*218 - 53 - 72 = 311 halves to 155.5, which rounds to the even
        // 156, so the label starts at 156 - 10 = 146.
        QTest::newRow("item 3") << 155 << 53 << 100 << 72 << Bounds{155, 32, 53, 100} << 218 << Bounds{146, 132, 72, 24};
        QTest::newRow("higher than the price line: negative top")
            << 10 << 50 << 150 << 36 << Bounds{10, -18, 50, 150} << 70 << Bounds{17, 132, 36, 24};
        QTest::newRow("zero-size picture: cursor moves by the gap, label centred on it")
            << 10 << 0 << 0 << 24 << Bounds{10, 132, 0, 0} << 20 << Bounds{-2, 132, 24, 24};
        // Nothing here is clipped: this picture ends at 790 + 40 = 830, past the 809 width that
        // liesWithin checks.
        QTest::newRow("past the box's right edge")
            << 790 << 40 << 30 << 48 << Bounds{790, 102, 40, 30} << 840 << Bounds{786, 132, 48, 24};
    }

    void workedExample()
    {
        QFETCH(int, x);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, labelWidth);
        QFETCH(Bounds, picture);
        QFETCH(int, xAfter);
        QFETCH(Bounds, label);

        // pictureBounds keeps x, w and h and sets top to 132 - h, for example 132 - 60 = 72 for
        // item 1 and -18 for h = 150.
        QCOMPARE(generation::pictureBounds(x, BoxHeight, EdgeMargin, w, h), picture);
        // advanceCursor returns x + w + gap, for example 10 + 80 + 10 = 100; a zero width still
        // moves by the gap, 10 + 0 + 10 = 20.
        const int advanced = generation::advanceCursor(x, w, ItemGap);
        QCOMPARE(advanced, xAfter);
        // labelLeft centres the label under the picture that ends one gap before the cursor. For
        // item 2, 2*155 - 45 - 48 = 217 halves to 108.5, rounds to 108, and minus the gap gives
        // 98. A label wider than its picture can start left of the box, as the zero-size row's -2
        // shows.
        const Bounds placedLabel{generation::labelLeft(advanced, w, labelWidth, ItemGap),
                                 generation::labelTop(BoxHeight, EdgeMargin), labelWidth, LabelHeight};
        QCOMPARE(placedLabel, label);
    }

    void pictureBottomStandsOnPriceLine_data()
    {
        QTest::addColumn<int>("h");
        QTest::newRow("1") << 1;
        QTest::newRow("132") << 132;
        QTest::newRow("133") << 133;
        QTest::newRow("400") << 400;
    }

    void pictureBottomStandsOnPriceLine()
    {
        QFETCH(int, h);
        // For heights 133 and 400 the top becomes -1 and -268; the bottom stays on the line
        // instead of the top being held at zero.
        const Bounds b = generation::pictureBounds(10, BoxHeight, EdgeMargin, 30, h);
        QCOMPARE(b.top + b.height, generation::labelTop(BoxHeight, EdgeMargin));
        QCOMPARE(b.top + b.height, 132);
    }

    // labelLeft with no gap shows R itself: the doubled centre 2x - w - L is
    // chosen to land on the case.
    void roundsHalvesToEven_data()
    {
        QTest::addColumn<int>("xAfter");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("labelWidth");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("expected");

        // Zero-gap rows expose the rounding: 2*61 - 30 - 31 = 61 halves to 30.5 and goes to the
        // even 30; negative halves also go to the even neighbour, -18.5 to -18.
        QTest::newRow("30 exact") << 60 << 30 << 30 << 0 << 30;
        QTest::newRow("30.5 -> 30") << 61 << 30 << 31 << 0 << 30;
        QTest::newRow("31.5 -> 32") << 62 << 30 << 31 << 0 << 32;
        QTest::newRow("0.5 -> 0") << 1 << 0 << 1 << 0 << 0;
        QTest::newRow("1.5 -> 2") << 2 << 0 << 1 << 0 << 2;
        QTest::newRow("-0.5 -> 0") << 0 << 0 << 1 << 0 << 0;
        QTest::newRow("-1.5 -> -2") << 0 << 2 << 1 << 0 << -2;
        QTest::newRow("-18.5 -> -18") << 0 << 12 << 25 << 0 << -18;
        QTest::newRow("-19.5 -> -20") << 0 << 14 << 25 << 0 << -20;
        // Rounding first gives 30, and the gap of 10 then takes it to 20.
        QTest::newRow("gap subtracted after rounding") << 61 << 30 << 31 << 10 << 20;
        // 2 * INT_MAX - 1 = 4294967293 does not fit in int, so the expected 2147483646, the even
        // neighbour of 2147483646.5, holds only if the doubling does not overflow.
        QTest::newRow("doubled cursor beyond 32 bits")
            << std::numeric_limits<int>::max() << 1 << 0 << 0 << std::numeric_limits<int>::max() - 1;
    }

    void roundsHalvesToEven()
    {
        QFETCH(int, xAfter);
        QFETCH(int, w);
        QFETCH(int, labelWidth);
        QFETCH(int, gap);
        QFETCH(int, expected);
        QCOMPARE(generation::labelLeft(xAfter, w, labelWidth, gap), expected);
    }

    // Whether an item lies wholly inside its box of 809 x 166.
    void liesWithin_data()
    {
        QTest::addColumn<Bounds>("rectangle");
        QTest::addColumn<bool>("inside");
        QTest::newRow("worked example's first label") << Bounds{20, 132, 60, 24} << true;
        // Edges count as inside: 749 + 60 = 809 and 106 + 60 = 166 reach the box's edges exactly,
        // and one pixel more fails.
        QTest::newRow("up to the right and bottom edges") << Bounds{749, 106, 60, 60} << true;
        QTest::newRow("one past the right edge") << Bounds{750, 106, 60, 60} << false;
        QTest::newRow("one past the bottom edge") << Bounds{10, 107, 60, 60} << false;
        QTest::newRow("label left of the box") << Bounds{-2, 132, 24, 24} << false;
        QTest::newRow("picture above the box") << Bounds{10, -18, 50, 150} << false;
        // A zero-size rectangle still needs its corner within 0..809 and 0..166, so 809 passes and
        // 810 fails.
        QTest::newRow("empty picture on the price line") << Bounds{10, 132, 0, 0} << true;
        QTest::newRow("empty picture on the right edge") << Bounds{809, 132, 0, 0} << true;
        QTest::newRow("empty picture past the right edge") << Bounds{810, 132, 0, 0} << false;
        // left + width exceeds int here, and false is expected, so the right edge must not wrap to
        // a small value.
        QTest::newRow("right edge beyond 32 bits")
            << Bounds{std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max(), 1} << false;
    }

    void liesWithin()
    {
        QFETCH(Bounds, rectangle);
        QFETCH(bool, inside);
        QCOMPARE(generation::liesWithin(rectangle, Bounds{0, 0, 809, BoxHeight}), inside);
    }

    // The widest picture of which five in a row, placed as the row places
    // them, end inside the box, and one pixel wider does not.
    void widestPictureInFullRow_data()
    {
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("widest");
        // rowEnd(w) works out to five times (w + gap), so the widest is boxWidth / 5 rounded down,
        // minus the gap: 809 / 5 = 161 and 161 - 10 = 151, while 152 reaches 5 * 162 = 810.
        QTest::newRow("the sheet's box") << 809 << ItemGap << 151;
        QTest::newRow("exact fit") << 810 << ItemGap << 152;
        QTest::newRow("no gap") << 809 << 0 << 161;
        QTest::newRow("gaps alone fill the box") << 50 << ItemGap << 0;
        // 40 / 5 - 10 = -2, and the expected 0 shows the result does not go below zero.
        QTest::newRow("gaps wider than the box") << 40 << ItemGap << 0;
    }

    void widestPictureInFullRow()
    {
        QFETCH(int, boxWidth);
        QFETCH(int, gap);
        QFETCH(int, widest);
        QCOMPARE(generation::widestPictureInFullRow(boxWidth, gap), widest);
        const auto rowEnd = [gap](int w) {
            int x = gap;
            for (int n = 0; n < generation::MaxItemsPerRow; ++n)
                x = generation::advanceCursor(x, w, gap);
            // The gap after the last item is not part of the row's extent.
            return x - gap;
        };
        // When the gaps alone exceed the box, even width 0 overruns it (rowEnd(0) = 50 > 40), so
        // only the one-wider check applies.
        if (boxWidth >= generation::MaxItemsPerRow * gap)
            QVERIFY(rowEnd(widest) <= boxWidth);
        QVERIFY(rowEnd(widest + 1) > boxWidth);
    }

    void priceFontPixels_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixels");
        // The size is dpi / 4, 24 at 96; 98 gives 24.5, which goes up to 25, unlike labelLeft's
        // halves to even.
        QTest::newRow("96") << 96 << 24;
        QTest::newRow("120") << 120 << 30;
        QTest::newRow("144") << 144 << 36;
        QTest::newRow("97: 24.25 down") << 97 << 24;
        QTest::newRow("98: 24.5 away from zero") << 98 << 25;
        QTest::newRow("99: 24.75 up") << 99 << 25;
    }

    void priceFontPixels()
    {
        QFETCH(int, dpi);
        QFETCH(int, pixels);
        QCOMPARE(generation::priceFontPixels(dpi), pixels);
    }

    void titleLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<QString>("expected");

        QTest::newRow("after start-up") << QStringLiteral(u"いろいろ") << 1 << 5
                                        << QStringLiteral(u"買う物の種類:いろいろ, 数:1～5");
        // A null QString gives an empty kind, leaving nothing between the colon and the comma.
        QTest::newRow("empty kind") << QString() << 3 << 3 << QStringLiteral(u"買う物の種類:, 数:3～3");
        // ソ encodes in Shift_JIS with 0x5C, the backslash byte, as its second byte; the row checks
        // that it and the blanks around it pass through unchanged.
        QTest::newRow("typed kind with blanks and a 0x5C trail byte")
            << QStringLiteral(u" ソ A ") << 2 << 4 << QStringLiteral(u"買う物の種類: ソ A , 数:2～4");
    }

    void titleLine()
    {
        QFETCH(QString, kind);
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(QString, expected);
        // titleLine takes and returns code page 932 bytes, so each row is checked both decoded and
        // byte for byte.
        const std::string line = generation::titleLine(testing::sj(kind), lower, upper);
        QCOMPARE(testing::fromSj(line), expected);
        QCOMPARE(line, testing::sj(expected));
    }

    void titleLineBytes()
    {
        const std::string line = generation::titleLine(testing::sj(u"いろいろ"), 1, 5);
        // The bytes are written out so that this expectation does not depend on testing::sj; the
        // counts stay ASCII digits.
        const std::string expected = "\x94\x83\x82\xa4\x95\xa8\x82\xcc\x8e\xed\x97\xde" ":"
                                     "\x82\xa2\x82\xeb\x82\xa2\x82\xeb" ", "
                                     "\x90\x94" ":" "1" "\x81\x60" "5";
        QCOMPARE(line, expected);
    }
};

// Runs the tests without creating a QApplication.
QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
