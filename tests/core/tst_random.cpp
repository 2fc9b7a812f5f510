/*
 * Checks RandomGenerator against a linear congruential recurrence, and the replaceable clock
 * behind millisecondsSinceMidnightUtc. Each draw first steps the 32-bit seed and then scales the
 * new seed to the range, so seeds and draws can be predicted exactly from a starting seed. The
 * clock tests install a lambda as the source, and cleanup clears it after every test.
 */
#include "generation/Clock.h"
#include "generation/RandomGenerator.h"

#include <QDateTime>
#include <QList>
#include <QTest>
#include <QTime>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

using generation::RandomGenerator;

class TestRandom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty function restores the system clock; without this, a lambda capturing a local of a
    // finished test would be read by the next one.
    void cleanup() { generation::setClockSource({}); }

    void sequenceFromSeed_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QList<int>>("ranges");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<quint32>("seedAfter");

        // Worked out with unbounded integers: seed = (seed * 134775813 + 1) % 2**32,
        // draw = (n * seed) >> 32.
        QTest::newRow("seed 0, over 100")
            << quint32(0) << QList<int>{100, 100, 100, 100, 100, 100}
            << QList<int>{0, 3, 86, 20, 27, 67} << quint32(2884733762u);
        QTest::newRow("seed 12345, over 100")
            << quint32(12345) << QList<int>{100, 100, 100, 100, 100, 100}
            << QList<int>{38, 28, 7, 55, 63, 34} << quint32(1467157059u);
        // 86399999 is the last millisecond of a day, the largest value the clock can give; the
        // range 2147483647 makes n * seed need 64 bits.
        QTest::newRow("last millisecond of the day, mixed ranges")
            << quint32(86399999) << QList<int>{5, 5, 5, 5, 7, 7, 7, 2147483647}
            << QList<int>{3, 4, 1, 1, 1, 0, 5, 2028427722} << quint32(4056855447u);
        // 0xFFFFFFFF * 134775813 + 1 is reduced modulo 2^32 before the scaling.
        QTest::newRow("seed 2^32-1 wraps")
            << quint32(0xFFFFFFFFu) << QList<int>{2147483647, 1000, 3}
            << QList<int>{2080095741, 201, 1} << quint32(2231304098u);
    }

    void sequenceFromSeed()
    {
        QFETCH(quint32, seed);
        QFETCH(QList<int>, ranges);
        QFETCH(QList<int>, expected);
        QFETCH(quint32, seedAfter);

        RandomGenerator generator;
        generator.reseed(seed);
        // reseed stores the seed as given, and seed() reports it before any draw.
        QCOMPARE(generator.seed(), seed);
        QList<int> drawn;
        for (int n : ranges)
            drawn << generator.draw(n);
        QCOMPARE(drawn, expected);
        QCOMPARE(generator.seed(), seedAfter);
    }

    void startsFromSeedZero()
    {
        RandomGenerator generator;
        // A fresh generator starts at 0. A draw steps it to 0 * 134775813 + 1 = 1 and returns (100
        // * 1) >> 32 = 0, then steps to 134775814 and returns 13477581400 >> 32 = 3, which shows
        // the step comes before the scaling.
        QCOMPARE(generator.seed(), 0u);
        QCOMPARE(generator.draw(100), 0);
        QCOMPARE(generator.seed(), 1u);
        QCOMPARE(generator.draw(100), 3);
        QCOMPARE(generator.seed(), 134775814u);
    }

    void drawOverOneIsZero()
    {
        RandomGenerator generator;
        generator.reseed(0xDEADBEEFu);
        // (1 * seed) >> 32 is 0 for any 32-bit seed.
        for (int i = 0; i < 10000; ++i)
            QCOMPARE(generator.draw(1), 0);
    }

    void drawsLieInRange_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("2") << 2;
        QTest::newRow("5") << 5;
        QTest::newRow("catalogue of 37 rows") << 37;
        QTest::newRow("largest") << std::numeric_limits<std::int32_t>::max();
    }

    void drawsLieInRange()
    {
        QFETCH(int, n);
        RandomGenerator generator;
        generator.reseed(86399999u);
        // Coverage is counted only for n up to 64, where 20000 draws are expected to reach every
        // value; for the largest n only the range is checked.
        std::vector<int> hits(std::size_t(std::min(n, 64)), 0);
        for (int i = 0; i < 20000; ++i) {
            const int r = generator.draw(n);
            QVERIFY2(r >= 0 && r < n, qPrintable(QString::number(r)));
            if (n <= 64)
                ++hits[std::size_t(r)];
        }
        if (n <= 64) {
            for (std::size_t v = 0; v < hits.size(); ++v)
                QVERIFY2(hits[v] > 0, qPrintable(QStringLiteral("value %1 never drawn").arg(v)));
        }
    }

    void reseedRepeatsSequence()
    {
        RandomGenerator generator;
        generator.reseed(4242u);
        QList<int> first;
        // Ranges cycle from 1 to 5, so the repeat holds across mixed bounds.
        for (int i = 0; i < 24; ++i)
            first << generator.draw(i % 5 + 1);
        generator.reseed(4242u);
        QList<int> second;
        for (int i = 0; i < 24; ++i)
            second << generator.draw(i % 5 + 1);
        QCOMPARE(second, first);

        generator.reseed(4243u);
        QList<int> other;
        for (int i = 0; i < 24; ++i)
            other << generator.draw(i % 5 + 1);
        QVERIFY(other != first);
    }

    void clockSeamReplacesSystemClock()
    {
        std::uint32_t now = 12345678u;
        // The lambda captures now by reference, so each reading sees its current value, including
        // the change to 0 below.
        generation::setClockSource([&now] { return now; });
        QCOMPARE(generation::millisecondsSinceMidnightUtc(), 12345678u);
        now = 0u;
        QCOMPARE(generation::millisecondsSinceMidnightUtc(), 0u);
    }

    void emptySeamRestoresUtcClock()
    {
        generation::setClockSource([] { return 7u; });
        generation::setClockSource({});
        // A zone far from UTC, so that a clock read in local time shows.
        qputenv("TZ", "JST-9");
        tzset();

        const int before = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
        const std::uint32_t ours = generation::millisecondsSinceMidnightUtc();
        const int after = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
        // Midnight UTC between the readings makes after smaller than before, and no bracket holds.
        if (after < before)
            QSKIP("midnight UTC passed during the reading");
        // A clock read in local time would be nine hours off and fall outside the bracket.
        QVERIFY2(std::int64_t(ours) >= before && std::int64_t(ours) <= after,
                 qPrintable(QStringLiteral("%1 not within %2..%3").arg(ours).arg(before).arg(after)));
    }
};

QTEST_APPLESS_MAIN(TestRandom)
#include "tst_random.moc"
