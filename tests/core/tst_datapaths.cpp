/*
 * Checks the byte-string paths built for the kinds list, the catalogues and the pictures, and how
 * a given path is resolved against the data folder. Each test slot has a _data slot whose rows
 * QTest runs one at a time, fetching the columns by name. Paths are compared as QByteArray, so a
 * failing row prints its bytes. Rows mix code-page text with plain bytes, so a row can hold lead
 * and trail bytes that stand alone.
 */
#include "common/DataPaths.h"

#include "support/TestText.h"

#include <QTest>

#include <string>

using namespace Qt::StringLiterals;

namespace {

using testing::raw;

using testing::qbytes;

QByteArray sj(QStringView text) { return testing::sjBytes(text); }


} // namespace

class TestDataPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kindsFile() { QCOMPARE(qbytes(common::kindsFilePath()), sj(u"買う物\\買う物の種類.txt")); }

    void catalogue_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("path");

        // The folder prefix is 7 bytes, three double-byte characters and the backslash, and the
        // byte counts in the row names below start from it.
        const QByteArray folder = sj(u"買う物\\");
        QTest::newRow("start-up kind") << sj(u"いろいろ") << sj(u"買う物\\いろいろ.csv");
        QTest::newRow("empty kind") << QByteArray() << sj(u"買う物\\.csv");
        QTest::newRow("blanks kept") << sj(u" くだもの ") << sj(u"買う物\\ くだもの .csv");
        QTest::newRow("subfolder") << sj(u"a\\ソ") << sj(u"買う物\\a\\ソ.csv");
        // 7 + 248 + 4 for ".csv" is 259 bytes, so the path is kept whole.
        QTest::newRow("259 bytes, whole") << QByteArray(248, 'k') << folder + QByteArray(248, 'k') + ".csv";
        // One more 'k' gives 260 bytes, and the cut back to 259 drops the final 'v'.
        QTest::newRow("260 bytes, cut by one") << QByteArray(249, 'k') << folder + QByteArray(249, 'k') + ".cs";
        // 7 + 260 is already past 259, so 252 'k' fill the limit and no extension is left.
        QTest::newRow("extension cut off") << QByteArray(260, 'k') << folder + QByteArray(252, 'k');
        // 7 + 251 + the two bytes of あ + 4 is 264, and the cut at 259 keeps only the first byte of
        // あ, so the cut counts bytes and does not step back to a character boundary.
        QTest::newRow("cut inside a character")
            << QByteArray(251, 'k') + sj(u"あ") << folder + QByteArray(251, 'k') + sj(u"あ").left(1);
    }

    void catalogue()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, path);
        const std::string formed = common::cataloguePath(testing::bytes(kind));
        QCOMPARE(qbytes(formed), path);
        // Besides the exact bytes, every row's path must fit within MaxPathBytes.
        QVERIFY(formed.size() <= common::MaxPathBytes);
    }

    void picture_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("path");

        QTest::newRow("item") << sj(u"くだもの") << sj(u"りんご") << sj(u"買う物\\くだもの\\りんご.bmp");
        // An empty kind and an empty name still give both separators around the empty kind folder.
        QTest::newRow("empty kind and name") << QByteArray() << QByteArray() << sj(u"買う物\\\\.bmp");
        // The second byte of each of these characters equals the backslash byte, and the expected
        // path holds them exactly as given.
        QTest::newRow("trail 0x5C") << sj(u"表") << sj(u"ソ ") << sj(u"買う物\\表\\ソ .bmp");
        // A picture path of more than 300 bytes is expected whole, unlike a catalogue path, which
        // is cut to MaxPathBytes.
        QTest::newRow("never cut") << QByteArray(300, 'k') << QByteArray(10, 'n')
                                   << sj(u"買う物\\") + QByteArray(300, 'k') + "\\" + QByteArray(10, 'n') + ".bmp";
    }

    void picture()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, path);
        QCOMPARE(qbytes(common::picturePath(testing::bytes(kind), testing::bytes(name))), path);
    }

    void resolving_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QByteArray>("resolved");

        const QByteArray folder = sj(u"買う物\\");
        // A stays row expects this resolved path, while a leaves row expects no value, and its
        // empty third column is never compared.
        const auto stays = [&](const char *name, const QByteArray &path, const QByteArray &resolved) {
            QTest::newRow(name) << path << false << resolved;
        };
        const auto leaves = [](const char *name, const QByteArray &path) {
            QTest::newRow(name) << path << true << QByteArray();
        };
        stays("catalogue", folder + "x.csv", folder + "x.csv");
        stays("subfolders", folder + "a\\b/c.csv", folder + "a\\b/c.csv");
        // Only a component that is exactly "." or ".." is a step, so "...", "..foo", "x.." and
        // "...csv" are names, and the lone "." is dropped.
        stays("dots that are names", folder + ".\\...\\..foo\\x..\\...csv", folder + "...\\..foo\\x..\\...csv");
        // The empty components vanish: the two leading backslashes and one of the doubled slashes
        // leave "x/y.csv".
        stays("empty components", folder + "\\\\x//y.csv", folder + "x/y.csv");
        // A slash right after the data folder only starts an empty component, so it cannot make
        // the path absolute.
        stays("absolute kind stays inside", folder + "/etc/passwd.csv", folder + "etc/passwd.csv");
        stays("ソ.. is a name", folder + sj(u"ソ..\\x.csv"), folder + sj(u"ソ..\\x.csv"));
        stays("表.. is a name", folder + sj(u"a\\表.."), folder + sj(u"a\\表.."));
        // 0x81 is a lead byte, so the backslash after it is its trail byte, and the ".." that
        // follows is not a separate component.
        stays("lead + backslash is a character", folder + "\x81\\..\\x.csv", folder + "\x81\\..\\x.csv");
        // A colon is taken as a drive only after a letter, and "1:" here is a plain name.
        stays("colon not after a letter", folder + "1:\\x.csv", folder + "1:\\x.csv");
        // ".." may climb out of one kind's folder into another's, as long as it stays below the
        // data folder.
        stays("another kind's picture", folder + sj(u"いろいろ\\..\\くだもの\\りんご.bmp"),
              folder + sj(u"くだもの\\りんご.bmp"));
        stays("up inside", folder + "a\\..\\b.csv", folder + "b.csv");
        stays("up twice inside", folder + "a\\b\\..\\..\\c.csv", folder + "c.csv");
        stays("dot steps", folder + ".\\a\\.\\b.csv", folder + "a\\b.csv");
        stays("up by slash inside", folder + "a/b/../c", folder + "a/c");
        stays("up after ソ inside", folder + sj(u"ソ\\..\\x.csv"), folder + "x.csv");
        // Stepping up from b leaves "a" with the separator that stood before b.
        stays("up to a folder keeps its separator", folder + "a\\b\\..", folder + "a\\");
        // A backslash after the lone lead byte would make one character of it.
        stays("slash after a lone lead byte kept", folder + "a\x81/x\\..\\b", folder + "a\x81/b");

        // Any path that does not begin with the data folder and its backslash gives no value.
        leaves("no data folder", raw("x.csv"));
        leaves("other folder", sj(u"買う\\物.csv"));
        // The folder name alone, or followed by a slash as in the next row, is not the data folder
        // prefix.
        leaves("data folder name alone", sj(u"買う物"));
        leaves("slash after the data folder", sj(u"買う物/x.csv"));
        leaves("data folder further in", sj(u"a\\買う物\\x.csv"));
        leaves("absolute", raw("/tmp/x.csv"));
        // A ".." that would climb above the data folder gives no value.
        leaves("up", folder + "..\\x.csv");
        leaves("up twice", folder + "a\\..\\..\\x.csv");
        leaves("up at the end", folder + "a\\..");
        leaves("up by slash", folder + "a/../../x");
        leaves("up after ソ", folder + sj(u"ソ\\..\\..\\x.csv"));
        // 0x81 followed by '/' is not one character, so the ".." after it is a real step out of
        // the data folder.
        leaves("slash after a lead byte separates", folder + "\x81/..");
        leaves("drive", folder + "C:\\x.csv");
        // A letter and a colon are refused anywhere in the path, not only at its start.
        leaves("drive-relative", folder + "a\\c:x.csv");
        leaves("0x00", folder + raw("a\0.csv"));
        // Leaving the data folder and coming back is refused, even though the final path would lie
        // inside it.
        leaves("out of the data folder and back", folder + sj(u"..\\買う物\\x.csv"));
        // A drive is refused even when a later ".." would step over it.
        leaves("drive stepped over", folder + "c:\\..\\x.csv");
        // Once the dot steps and empty components are dropped, nothing is left after the data
        // folder, and that is refused.
        leaves("only dots and separators", folder + ".\\/.");
    }

    void resolving()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, leaves);
        QFETCH(QByteArray, resolved);
        const std::optional<std::string> result = common::resolveDataPath(testing::bytes(path));
        // A value must be present exactly when the row stays, and only then is the resolved text
        // compared.
        QCOMPARE(!result.has_value(), leaves);
        if (result)
            QCOMPARE(qbytes(*result), resolved);
    }
};

QTEST_APPLESS_MAIN(TestDataPaths)
#include "tst_datapaths.moc"
