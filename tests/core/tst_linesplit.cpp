#include "catalogue/LineSplit.h"
#include "catalogue/RowJoin.h"

#include "support/TestText.h"

#include <QByteArrayList>
#include <QTest>

#include <string>
#include <vector>

namespace {

using testing::raw;


QByteArray sj(QStringView text) { return testing::sjBytes(text); }

QByteArrayList toList(const std::vector<std::string> &texts)
{
    QByteArrayList list;
    for (const std::string &text : texts)
        list << QByteArray(text.data(), qsizetype(text.size()));
    return list;
}

std::vector<std::string> toTexts(const QByteArrayList &list)
{
    std::vector<std::string> texts;
    for (const QByteArray &text : list)
        texts.push_back(testing::bytes(text));
    return texts;
}

QByteArrayList split(const QByteArray &line)
{
    std::vector<std::string> fields{"left over from an earlier line"};
    catalogue::splitLine(testing::bytes(line), fields);
    return toList(fields);
}

QByteArray join(const QByteArrayList &texts)
{
    const std::vector<std::string> list = toTexts(texts);
    const std::string line = catalogue::joinRow(list);
    return QByteArray(line.data(), qsizetype(line.size()));
}

} // namespace

class TestLineSplit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitting_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArrayList>("fields");

        // The format's examples.
        QTest::newRow("A,B") << raw("A,B") << QByteArrayList{"A", "B"};
        QTest::newRow("A,,B") << raw("A,,B") << QByteArrayList{"A", "", "B"};
        QTest::newRow(",B") << raw(",B") << QByteArrayList{"", "B"};
        QTest::newRow("A,") << raw("A,") << QByteArrayList{"A"};
        QTest::newRow(",") << raw(",") << QByteArrayList{""};
        QTest::newRow("A , B") << raw("A , B") << QByteArrayList{"A", "B"};
        QTest::newRow("A B,C") << raw("A B,C") << QByteArrayList{"A", "B", "C"};
        QTest::newRow("\"A B\",C") << raw("\"A B\",C") << QByteArrayList{"A B", "C"};
        QTest::newRow("\"A\"\"B\",C") << raw("\"A\"\"B\",C") << QByteArrayList{"A\"B", "C"};
        QTest::newRow("\"\",C") << raw("\"\",C") << QByteArrayList{"", "C"};
        QTest::newRow("\"A\"B,C") << raw("\"A\"B,C") << QByteArrayList{"A", "B", "C"};
        QTest::newRow("\"ABC") << raw("\"ABC") << QByteArrayList{"AB"};

        // Blanks are 0x01..0x20; a line of them has no field.
        QTest::newRow("empty line") << raw("") << QByteArrayList{};
        QTest::newRow("blanks only") << raw(" \t\x01 ") << QByteArrayList{};
        QTest::newRow("leading and control blanks") << raw("\t A\x1f\x01,\nB\n") << QByteArrayList{"A", "B"};
        QTest::newRow("three commas") << raw(",,,") << QByteArrayList{"", "", ""};
        QTest::newRow("quoted comma, blanks after quote") << raw("\"A,B\" , C") << QByteArrayList{"A,B", "C"};
        QTest::newRow("quote inside unquoted field") << raw("A\"B,C") << QByteArrayList{"A\"B", "C"};
        QTest::newRow("ideographic space is no blank")
            << sj(u"Ａ　Ｂ,120") << QByteArrayList{sj(u"Ａ　Ｂ"), "120"};

        // Trail bytes that look like blanks, commas or quotes belong to their character.
        QTest::newRow("trail 0x5C") << sj(u"ソース,表") << QByteArrayList{sj(u"ソース"), sj(u"表")};
        QTest::newRow("lead + comma") << raw("\x81,B,C") << QByteArrayList{"\x81,B", "C"};
        QTest::newRow("lead + blank") << raw("A\x81 B") << QByteArrayList{"A\x81 B"};
        QTest::newRow("lead + quote opens no field") << raw("\x81\"A,B\"") << QByteArrayList{"\x81\"A", "B\""};
        QTest::newRow("lead + quote closes no field")
            << raw("\"A\x81\",B") << QByteArrayList{"A\x81\","};
        QTest::newRow("lead + quote inside a closed field")
            << raw("\"\x81\"\x81\" B\",C") << QByteArrayList{"\x81\"\x81\" B", "C"};

        // A lead byte as the last byte of the scan is a character of its own.
        QTest::newRow("lead byte last") << raw("A,\x81") << QByteArrayList{"A", "\x81"};
        QTest::newRow("lead byte before 0x00") << raw("A\x81\0,B") << QByteArrayList{"A\x81"};

        // The scan ends at the first 0x00.
        QTest::newRow("0x00 ends the scan") << raw("A,B\0,C") << QByteArrayList{"A", "B"};
        QTest::newRow("0x00 first") << raw("\0A,B") << QByteArrayList{};
        QTest::newRow("0x00 inside quotes") << raw("\"AB\0C\",D") << QByteArrayList{"A"};

        // A missing closing quote loses the last byte of the field.
        QTest::newRow("lone quote") << raw("\"") << QByteArrayList{""};
        QTest::newRow("quote and one byte") << raw("\"A") << QByteArrayList{""};
        QTest::newRow("pair read before the lost byte") << raw("\"A\"\"B") << QByteArrayList{"A\""};
        QTest::newRow("ends in a pair") << raw("\"AB\"\"") << QByteArrayList{"AB"};
        QTest::newRow("loses half a character") << sj(u"\"Aソ") << QByteArrayList{"A\x83"};
        QTest::newRow("after other fields") << raw("A, \"B C") << QByteArrayList{"A", "B "};
    }

    void splitting()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArrayList, fields);
        QCOMPARE(split(line), fields);
    }

    void joining_data()
    {
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("name and price") << QByteArrayList{sj(u"りんご"), "120"} << sj(u"りんご,120");
        QTest::newRow("all empty") << QByteArrayList{"", ""} << raw(",");
        QTest::newRow("empty last cells") << QByteArrayList{"A", "", ""} << raw("A,,");
        QTest::newRow("empty first cell") << QByteArrayList{"", "B"} << raw(",B");
        QTest::newRow("blank") << QByteArrayList{"A B", "C"} << raw("\"A B\",C");
        QTest::newRow("control byte") << QByteArrayList{"A\tB", "\x01"} << raw("\"A\tB\",\"\x01\"");
        QTest::newRow("comma") << QByteArrayList{"A,B", "C"} << raw("\"A,B\",C");
        QTest::newRow("quotes doubled") << QByteArrayList{"\"A\"B", "\""} << raw("\"\"\"A\"\"B\",\"\"\"\"");
        QTest::newRow("ideographic space unquoted") << QByteArrayList{sj(u"Ａ　Ｂ"), "1"} << sj(u"Ａ　Ｂ,1");
        QTest::newRow("trail 0x5C unquoted") << QByteArrayList{sj(u"ソ表"), "1"} << sj(u"ソ表,1");
        QTest::newRow("trail quote and blank unquoted")
            << QByteArrayList{"\x81\"", "\x81 "} << raw("\x81\",\x81 ");
        QTest::newRow("trail quote not doubled")
            << QByteArrayList{"\x81\"A B\"", "C"} << raw("\"\x81\"A B\"\"\",C");
        QTest::newRow("0x00 before a blank: whole, unchanged")
            << QByteArrayList{raw("A\0 B,\""), "C"} << raw("A\0 B,\",C");
        QTest::newRow("0x00 after a blank: quoted whole")
            << QByteArrayList{raw("A B\0\""), "C"} << raw("\"A B\0\"\"\",C");
        QTest::newRow("lead byte last") << QByteArrayList{"A\x81", "B"} << raw("A\x81,B");
    }

    void joining()
    {
        QFETCH(QByteArrayList, texts);
        QFETCH(QByteArray, line);
        QCOMPARE(join(texts), line);
    }

    // Splitting a joined row gives back its texts, except an empty last one.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArrayList>("texts");

        QTest::newRow("plain") << QByteArrayList{sj(u"みかん"), "80", "x"};
        QTest::newRow("empty last") << QByteArrayList{"A", ""};
        QTest::newRow("all empty") << QByteArrayList{"", "", ""};
        QTest::newRow("empty inside") << QByteArrayList{"", "", "B"};
        QTest::newRow("blanks around") << QByteArrayList{" A ", "\t", " "};
        QTest::newRow("quotes") << QByteArrayList{"\"", "\"\"", "A\"", "\"B"};
        QTest::newRow("commas") << QByteArrayList{",", "A,", ",B,"};
        QTest::newRow("line feed in a name") << QByteArrayList{"A\nB", "1"};
        QTest::newRow("double-byte texts")
            << QByteArrayList{sj(u"赤い　ソース"), sj(u"表 示"), sj(u"\"能\",")};
        QTest::newRow("hostile trail bytes") << QByteArrayList{"\x81\"", "\x81,\x81 x", "\x81\"\""};
    }

    void roundTrip()
    {
        QFETCH(QByteArrayList, texts);
        QByteArrayList expected = texts;
        if (expected.last().isEmpty())
            expected.removeLast();
        QCOMPARE(split(join(texts)), expected);
    }
};

QTEST_APPLESS_MAIN(TestLineSplit)
#include "tst_linesplit.moc"
