// Reading and stepping the count fields' texts.

#include "common/CountRange.h"

#include "support/TestText.h"

#include <QTest>

#include <climits>

// Covers the two steps of a count field: rawCountNumber reads the text into an int, and limitCount
// and steppedCount keep the count within 1 to 5.
class TestCountRange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A text reads only as optional leading spaces, one optional sign and ASCII digits to its end;
    // anything else, or a value outside int, reads as 1.
    void rawNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");

        QTest::newRow("digit") << QStringLiteral("3") << 3;
        // Reading does no limiting: 9 stays 9 here and is brought to 5 only by limitCount.
        QTest::newRow("outside the range") << QStringLiteral("9") << 9;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("leading zeros") << QStringLiteral("007") << 7;
        QTest::newRow("plus") << QStringLiteral("+4") << 4;
        QTest::newRow("minus") << QStringLiteral("-2") << -2;
        QTest::newRow("leading blanks") << QStringLiteral("  2") << 2;
        QTest::newRow("blanks then sign") << QStringLiteral(" -12") << -12;
        QTest::newRow("largest") << QStringLiteral("2147483647") << INT_MAX;
        QTest::newRow("smallest") << QStringLiteral("-2147483648") << INT_MIN;
        // 2147483648 is one past INT_MAX, so it falls back to 1 instead of wrapping to INT_MIN.
        QTest::newRow("one above the largest") << QStringLiteral("2147483648") << 1;
        QTest::newRow("one below the smallest") << QStringLiteral("-2147483649") << 1;
        QTest::newRow("many digits") << QStringLiteral("99999999999999999999999") << 1;
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("blanks only") << QStringLiteral("   ") << 1;
        QTest::newRow("lone plus") << QStringLiteral("+") << 1;
        QTest::newRow("lone minus") << QStringLiteral("-") << 1;
        QTest::newRow("two signs") << QStringLiteral("+-3") << 1;
        QTest::newRow("blank after the sign") << QStringLiteral("- 3") << 1;
        QTest::newRow("trailing blank") << QStringLiteral("3 ") << 1;
        QTest::newRow("decimal separator") << QStringLiteral("3.0") << 1;
        QTest::newRow("separator first") << QStringLiteral(".5") << 1;
        QTest::newRow("letter") << QStringLiteral("3a") << 1;
        // Only spaces count as leading blanks; a tab makes the text unreadable.
        QTest::newRow("tab before") << QStringLiteral("\t3") << 1;
        QTest::newRow("hexadecimal") << QStringLiteral("$4") << 1;
        // U+FF13 is a digit but not an ASCII one, so it is refused.
        QTest::newRow("full-width digit") << QStringLiteral("３") << 1;
    }

    void rawNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(common::rawCountNumber(testing::sj(text)), number);
    }

    // Each row gives a raw count, its value limited to 1 to 5, and the result of stepping it once
    // up and once down.
    void limitAndStep_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("limited");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");

        QTest::newRow("inside") << 3 << 3 << 4 << 2;
        // At either end, a step that would leave the range stays put: 1 down is 1, 5 up is 5.
        QTest::newRow("lower end") << 1 << 1 << 2 << 1;
        QTest::newRow("upper end") << 5 << 5 << 5 << 4;
        QTest::newRow("zero") << 0 << 1 << 1 << 1;
        QTest::newRow("negative") << -2 << 1 << 1 << 1;
        // The expected values show the step is taken from the raw value and limited afterwards: 6
        // down gives 5, not the 4 that limiting first would give.
        QTest::newRow("six") << 6 << 5 << 5 << 5;
        QTest::newRow("nine") << 9 << 5 << 5 << 5;
        // INT_MAX plus one and INT_MIN minus one lie outside int, yet the rows expect 5 and 1.
        QTest::newRow("largest") << INT_MAX << 5 << 5 << 5;
        QTest::newRow("smallest") << INT_MIN << 1 << 1 << 1;
    }

    void limitAndStep()
    {
        QFETCH(int, raw);
        QFETCH(int, limited);
        QFETCH(int, up);
        QFETCH(int, down);
        QCOMPARE(common::limitCount(raw), limited);
        QCOMPARE(common::steppedCount(raw, 1), up);
        QCOMPARE(common::steppedCount(raw, -1), down);
    }
};

QTEST_APPLESS_MAIN(TestCountRange)
#include "tst_countrange.moc"
