#include "catalogue/DataPaths.h"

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
    void kindsFile() { QCOMPARE(qbytes(catalogue::kindsFilePath()), sj(u"買う物\\買う物の種類.txt")); }

    void catalogue_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("path");

        const QByteArray folder = sj(u"買う物\\");
        QTest::newRow("start-up kind") << sj(u"いろいろ") << sj(u"買う物\\いろいろ.csv");
        QTest::newRow("empty kind") << QByteArray() << sj(u"買う物\\.csv");
        QTest::newRow("blanks kept") << sj(u" くだもの ") << sj(u"買う物\\ くだもの .csv");
        QTest::newRow("subfolder") << sj(u"a\\ソ") << sj(u"買う物\\a\\ソ.csv");
        QTest::newRow("259 bytes, whole") << QByteArray(248, 'k') << folder + QByteArray(248, 'k') + ".csv";
        QTest::newRow("260 bytes, cut by one") << QByteArray(249, 'k') << folder + QByteArray(249, 'k') + ".cs";
        QTest::newRow("extension cut off") << QByteArray(260, 'k') << folder + QByteArray(252, 'k');
        QTest::newRow("cut inside a character")
            << QByteArray(251, 'k') + sj(u"あ") << folder + QByteArray(251, 'k') + sj(u"あ").left(1);
    }

    void catalogue()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, path);
        const std::string formed = catalogue::cataloguePath(testing::bytes(kind));
        QCOMPARE(qbytes(formed), path);
        QVERIFY(formed.size() <= catalogue::MaxPathBytes);
    }

    void picture_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("path");

        QTest::newRow("item") << sj(u"くだもの") << sj(u"りんご") << sj(u"買う物\\くだもの\\りんご.bmp");
        QTest::newRow("empty kind and name") << QByteArray() << QByteArray() << sj(u"買う物\\\\.bmp");
        QTest::newRow("trail 0x5C") << sj(u"表") << sj(u"ソ ") << sj(u"買う物\\表\\ソ .bmp");
        QTest::newRow("never cut") << QByteArray(300, 'k') << QByteArray(10, 'n')
                                   << sj(u"買う物\\") + QByteArray(300, 'k') + "\\" + QByteArray(10, 'n') + ".bmp";
    }

    void picture()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, path);
        QCOMPARE(qbytes(catalogue::picturePath(testing::bytes(kind), testing::bytes(name))), path);
    }

    void leaving_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("leaves");

        const QByteArray folder = sj(u"買う物\\");
        QTest::newRow("catalogue") << folder + "x.csv" << false;
        QTest::newRow("subfolders") << folder + "a\\b/c.csv" << false;
        QTest::newRow("dots that are names") << folder + ".\\...\\..foo\\x..\\...csv" << false;
        QTest::newRow("empty components") << folder + "\\\\x//y.csv" << false;
        QTest::newRow("absolute kind stays inside") << folder + "/etc/passwd.csv" << false;
        QTest::newRow("ソ.. is a name") << folder + sj(u"ソ..\\x.csv") << false;
        QTest::newRow("表.. is a name") << folder + sj(u"a\\表..") << false;
        QTest::newRow("lead + backslash is a character") << folder + "\x81\\..\\x.csv" << false;
        QTest::newRow("colon not after a letter") << folder + "1:\\x.csv" << false;

        QTest::newRow("no data folder") << raw("x.csv") << true;
        QTest::newRow("other folder") << sj(u"買う\\物.csv") << true;
        QTest::newRow("data folder name alone") << sj(u"買う物") << true;
        QTest::newRow("slash after the data folder") << sj(u"買う物/x.csv") << true;
        QTest::newRow("data folder further in") << sj(u"a\\買う物\\x.csv") << true;
        QTest::newRow("absolute") << raw("/tmp/x.csv") << true;
        QTest::newRow("up") << folder + "..\\x.csv" << true;
        QTest::newRow("up twice") << folder + "a\\..\\..\\x.csv" << true;
        QTest::newRow("up at the end") << folder + "a\\.." << true;
        QTest::newRow("up by slash") << folder + "a/../../x" << true;
        QTest::newRow("up after ソ") << folder + sj(u"ソ\\..\\..\\x.csv") << true;
        QTest::newRow("slash after a lead byte separates") << folder + "\x81/.." << true;
        QTest::newRow("drive") << folder + "C:\\x.csv" << true;
        QTest::newRow("drive-relative") << folder + "a\\c:x.csv" << true;
        QTest::newRow("0x00") << folder + raw("a\0.csv") << true;
    }

    void leaving()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, leaves);
        QCOMPARE(catalogue::leavesDataFolder(testing::bytes(path)), leaves);
    }
};

QTEST_APPLESS_MAIN(TestDataPaths)
#include "tst_datapaths.moc"
