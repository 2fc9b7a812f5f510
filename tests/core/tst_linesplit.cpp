/*
 * Tests the catalogue's comma-separated line splitter, its readers for lines with no doubled
 * quote, and its row joiner against tables of lines and expected fields in double-byte text. Going
 * by the tables, lead bytes are 0x81–0x9F and 0xE0–0xFC, and a lead byte takes the next byte into
 * its character. The helpers convert between QByteArrayList and std::string vectors, and they fill
 * each output container with stale entries first, so every reader must replace what it is given.
 * splitting and splittingMalformed check splitLine and the other readers against the same
 * expectations; joining and roundTrip check joinRow on its own and paired with splitLine.
 */
#include "catalogue/LineSplit.h"
#include "catalogue/RowJoin.h"

#include "support/TestText.h"

#include <QByteArrayList>
#include <QTest>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using testing::raw;


QByteArray sj(QStringView text) { return testing::sjBytes(text); }

// The explicit length keeps embedded 0x00 bytes, which several rows carry past the end of the
// scan.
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
    // The stale entry never appears in any expected list, so splitLine must clear the vector
    // rather than append to it.
    std::vector<std::string> fields{"left over from an earlier line"};
    catalogue::splitLine(testing::bytes(line), fields);
    return toList(fields);
}

// Splits the line in place as the first part of a larger buffer, whose bytes
// after the line are full of separators, quotes and lead bytes.
QByteArrayList splitInBuffer(const QByteArray &line)
{
    const QByteArray after = raw("\x81,\"\x81\"\" ,\t\0\x81\x81\x81,\"\x81 A,B\x81\0");
    std::string buffer = testing::bytes(line + after);
    // The stale span makes the test fail if splitLineInPlace appends to the vector instead of
    // replacing its contents.
    std::vector<catalogue::FieldSpan> spans{{0, 1}};
    catalogue::splitLineInPlace(buffer.data(), std::size_t(line.size()), buffer.size(), spans);
    QByteArrayList fields;
    for (const catalogue::FieldSpan &span : spans)
        fields << QByteArray(buffer.data() + span.start, qsizetype(span.length));
    return fields;
}

// Reads a line with no doubled quote without splitting it: its fields into a
// list of the given size (its other places are "-") and its field count.
QByteArrayList undoubledFields(const QByteArray &line, std::size_t places, std::size_t &filled)
{
    const std::string text = testing::bytes(line);
    // Every slot starts as "-", so any slot past the field count that the reader left alone shows
    // up in the comparison.
    std::vector<std::string_view> fields(places, "-");
    filled = catalogue::undoubledLineFields(text, fields);
    QByteArrayList list;
    for (const std::string_view field : fields)
        list << QByteArray(field.data(), qsizetype(field.size()));
    return list;
}

QByteArray leads(int count) { return QByteArray(count, '\x81'); }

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
        // A trailing comma adds no empty field, so "A," gives one field and "," gives one empty
        // field.
        QTest::newRow("A,") << raw("A,") << QByteArrayList{"A"};
        QTest::newRow(",") << raw(",") << QByteArrayList{""};
        QTest::newRow("A , B") << raw("A , B") << QByteArrayList{"A", "B"};
        QTest::newRow("A B,C") << raw("A B,C") << QByteArrayList{"A", "B", "C"};
        QTest::newRow("\"A B\",C") << raw("\"A B\",C") << QByteArrayList{"A B", "C"};
        QTest::newRow("\"A\"\"B\",C") << raw("\"A\"\"B\",C") << QByteArrayList{"A\"B", "C"};
        QTest::newRow("\"\",C") << raw("\"\",C") << QByteArrayList{"", "C"};
        QTest::newRow("\"A\"B,C") << raw("\"A\"B,C") << QByteArrayList{"A", "B", "C"};
        // An unclosed quote keeps every byte after it except the last, so the C of ABC is dropped.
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
        // 0x81 takes the comma as its trail byte, so the first field runs on to the next comma.
        QTest::newRow("lead + comma") << raw("\x81,B,C") << QByteArrayList{"\x81,B", "C"};
        QTest::newRow("lead + blank") << raw("A\x81 B") << QByteArrayList{"A\x81 B"};
        QTest::newRow("lead + quote opens no field") << raw("\x81\"A,B\"") << QByteArrayList{"\x81\"A", "B\""};
        // 0x81 takes the closing quote, so the field never closes and runs to the end of the line.
        // It loses its last byte, the B, which leaves A, 0x81, quote and comma.
        QTest::newRow("lead + quote closes no field")
            << raw("\"A\x81\",B") << QByteArrayList{"A\x81\","};
        QTest::newRow("lead + quote inside a closed field")
            << raw("\"\x81\"\x81\" B\",C") << QByteArrayList{"\x81\"\x81\" B", "C"};

        // A lead byte as the last byte of the scan is a character of its own.
        QTest::newRow("lead byte last") << raw("A,\x81") << QByteArrayList{"A", "\x81"};
        // The lead byte keeps its place in the field but does not take the 0x00 that follows it.
        QTest::newRow("lead byte before 0x00") << raw("A\x81\0,B") << QByteArrayList{"A\x81"};

        // The scan ends at the first 0x00.
        QTest::newRow("0x00 ends the scan") << raw("A,B\0,C") << QByteArrayList{"A", "B"};
        QTest::newRow("0x00 first") << raw("\0A,B") << QByteArrayList{};
        // The scan stops at 0x00 inside an open quote, so the byte before it, B, is the one lost.
        QTest::newRow("0x00 inside quotes") << raw("\"AB\0C\",D") << QByteArrayList{"A"};

        // A missing closing quote loses the last byte of the field.
        QTest::newRow("lone quote") << raw("\"") << QByteArrayList{""};
        QTest::newRow("quote and one byte") << raw("\"A") << QByteArrayList{""};
        // The doubled quote is read as one quote before the final B is dropped.
        QTest::newRow("pair read before the lost byte") << raw("\"A\"\"B") << QByteArrayList{"A\""};
        QTest::newRow("ends in a pair") << raw("\"AB\"\"") << QByteArrayList{"AB"};
        // Only the first byte of the two-byte last character survives the lost-byte rule.
        QTest::newRow("loses half a character") << sj(u"\"Aソ") << QByteArrayList{"A\x83"};
        QTest::newRow("after other fields") << raw("A, \"B C") << QByteArrayList{"A", "B "};
    }

    void splitting()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArrayList, fields);
        QCOMPARE(split(line), fields);
        if (line.contains("\"\""))
            return;
        // A line kept whole in the table is read without being split.
        const auto count = std::size_t(fields.size());
        QCOMPARE(catalogue::undoubledLineFieldCount(testing::bytes(line)), count);
        // Three sizes cover a list with spare slots, an exact fit, and one slot too few. For a
        // count of 0 the last two are both 0.
        for (std::size_t places : {count + 2, count, count > 0 ? count - 1 : 0}) {
            std::size_t filled = 0;
            QByteArrayList expected = fields.mid(0, qsizetype(places));
            while (std::size_t(expected.size()) < places)
                expected << "-";
            QCOMPARE(undoubledFields(line, places, filled), expected);
            // Example: for fields A, B and 4 places, the list is A, B, -, - and filled is 2; with
            // 1 place, it is A and filled is 1.
            QCOMPARE(filled, std::min(places, count));
        }
        const std::string text = testing::bytes(line);
        // k equal to the count asks for the field just past the end, which must read as empty.
        for (std::size_t k = 0; k <= count; ++k)
            QCOMPARE(testing::qbytes(catalogue::undoubledLineField(text, k)), k < count ? fields.at(k) : "");
    }

    // Malformed double-byte text: a byte below 0x40 belongs to the character
    // before it only after a lone lead byte, whatever the line's length.
    void splittingMalformed_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArrayList>("fields");

        QTest::newRow("lead before comma") << raw("A\x81,B") << QByteArrayList{"A\x81,B"};
        QTest::newRow("lead before tab") << raw("A\x81\tB,C") << QByteArrayList{"A\x81\tB", "C"};
        QTest::newRow("lead before quote, quoted")
            << raw("\"A\x81\"\",B") << QByteArrayList{"A\x81\"", "B"};
        QTest::newRow("lead before doubled quote")
            << raw("\"A\"\"\x81\"\",B") << QByteArrayList{"A\"\x81\"", "B"};
        QTest::newRow("lead before 0x00") << raw("AB\x81\0C,D") << QByteArrayList{"AB\x81"};
        QTest::newRow("lead before 0x00, quoted") << raw("\"AB\x81\0\",D") << QByteArrayList{"AB"};
        QTest::newRow("lead at line end, quoted") << raw("\"AB\x81") << QByteArrayList{"AB"};
        QTest::newRow("lead at line end after comma") << raw("A,B\x81") << QByteArrayList{"A", "B\x81"};

        // Two leads form one character, so the comma after them separates the fields.
        QTest::newRow("2 leads before comma") << leads(2) + ",B" << QByteArrayList{leads(2), "B"};
        // The first two leads pair up, and the third takes the comma, so the line stays one field.
        QTest::newRow("3 leads before comma") << leads(3) + ",B" << QByteArrayList{leads(3) + ",B"};
        QTest::newRow("plain, 2 leads before comma") << "A" + leads(2) + ",B" << QByteArrayList{"A" + leads(2), "B"};
        QTest::newRow("0xA0, lead before comma") << raw("\xA0\x81,B") << QByteArrayList{"\xA0\x81,B"};
        QTest::newRow("trail 0x9F, lead before comma")
            << raw("\x82\x9F\x81,B") << QByteArrayList{"\x82\x9F\x81,B"};
        QTest::newRow("trail 0x9F before comma") << raw("\x82\x9F,B") << QByteArrayList{"\x82\x9F", "B"};
        QTest::newRow("odd runs twice") << raw("\x81,\x81,B,C") << QByteArrayList{"\x81,\x81,B", "C"};
        // An odd run of 17 leaves a lone lead before the comma, while the 18 in the next row all
        // pair up.
        QTest::newRow("17 leads before comma") << leads(17) + ",B" << QByteArrayList{leads(17) + ",B"};
        QTest::newRow("18 leads before comma") << leads(18) + ",B" << QByteArrayList{leads(18), "B"};
        // Ten plain bytes push the run of leads past offset 16, so the pairing must carry across
        // that boundary.
        QTest::newRow("9 leads across 16 bytes")
            << QByteArray(10, 'A') + leads(9) + ",B" << QByteArrayList{QByteArray(10, 'A') + leads(9) + ",B"};
        QTest::newRow("8 leads across 16 bytes")
            << QByteArray(10, 'A') + leads(8) + ",B" << QByteArrayList{QByteArray(10, 'A') + leads(8), "B"};
        // Leads 1–18 pair, and the 19th takes the closing quote. The field stays open and loses
        // its last byte, the B.
        QTest::newRow("19 leads before quote, quoted")
            << "\"" + leads(19) + "\",B" << QByteArrayList{leads(19) + "\","};
        QTest::newRow("20 leads before quote, quoted")
            << "\"" + leads(20) + "\",B" << QByteArrayList{leads(20), "B"};
        QTest::newRow("lead before 0x00 after 20 bytes")
            << QByteArray(20, 'A') + raw("\x81\0,B") << QByteArrayList{QByteArray(20, 'A') + "\x81"};

        // A byte after a lead is its trail byte, even at 0x80 or 0xFC, so each pair stays one
        // field.
        QTest::newRow("trail bytes 0x80 and 0xFC")
            << raw("\x81\x80,\x81\xFC,\x81\xFD,B") << QByteArrayList{"\x81\x80", "\x81\xFC", "\x81\xFD", "B"};
        // One byte checks where the lead range begins or ends. A lead takes the comma and keeps
        // one field, while any other byte leaves two.
        QTest::newRow("0xFC is a lead byte") << raw("\xFC,B") << QByteArrayList{"\xFC,B"};
        QTest::newRow("0xE0 is a lead byte") << raw("\xE0,B") << QByteArrayList{"\xE0,B"};
        QTest::newRow("0xFD is none") << raw("\xFD,B") << QByteArrayList{"\xFD", "B"};
        QTest::newRow("0x80 is none") << raw("\x80,B") << QByteArrayList{"\x80", "B"};
        QTest::newRow("0xDF is none") << raw("\xDF,B") << QByteArrayList{"\xDF", "B"};
        QTest::newRow("0xA0 is none") << raw("\xA0,B") << QByteArrayList{"\xA0", "B"};
    }

    void splittingMalformed()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArrayList, fields);
        QCOMPARE(split(line), fields);
        // The buffer after the line starts with a lead byte and a comma. A lead at the line's end
        // must therefore still stand alone, and the in-place split must match splitLine.
        QCOMPARE(splitInBuffer(line), fields);
    }

    void joining_data()
    {
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("name and price") << QByteArrayList{sj(u"りんご"), "120"} << sj(u"りんご,120");
        QTest::newRow("all empty") << QByteArrayList{"", ""} << raw(",");
        QTest::newRow("empty last cells") << QByteArrayList{"A", "", ""} << raw("A,,");
        QTest::newRow("empty first cell") << QByteArrayList{"", "B"} << raw(",B");
        // A blank inside a cell makes joinRow wrap the cell in quotes.
        QTest::newRow("blank") << QByteArrayList{"A B", "C"} << raw("\"A B\",C");
        // 0x01 counts as a blank, as it does when splitting, so that cell is quoted too.
        QTest::newRow("control byte") << QByteArrayList{"A\tB", "\x01"} << raw("\"A\tB\",\"\x01\"");
        QTest::newRow("comma") << QByteArrayList{"A,B", "C"} << raw("\"A,B\",C");
        // Each quote in a cell is doubled, and the cell is wrapped in quotes.
        QTest::newRow("quotes doubled") << QByteArrayList{"\"A\"B", "\""} << raw("\"\"\"A\"\"B\",\"\"\"\"");
        // The bytes of the ideographic space are not blanks, so the cell stays bare.
        QTest::newRow("ideographic space unquoted") << QByteArrayList{sj(u"Ａ　Ｂ"), "1"} << sj(u"Ａ　Ｂ,1");
        QTest::newRow("trail 0x5C unquoted") << QByteArrayList{sj(u"ソ表"), "1"} << sj(u"ソ表,1");
        QTest::newRow("trail quote and blank unquoted")
            << QByteArrayList{"\x81\"", "\x81 "} << raw("\x81\",\x81 ");
        // The blank forces quotes. The quote taken by 0x81 stays single, while the plain quote
        // after B is doubled.
        QTest::newRow("trail quote not doubled")
            << QByteArrayList{"\x81\"A B\"", "C"} << raw("\"\x81\"A B\"\"\",C");
        // Only bytes before the first 0x00 decide quoting, so the blank, comma and quote after it
        // leave the cell as is.
        QTest::newRow("0x00 before a blank: whole, unchanged")
            << QByteArrayList{raw("A\0 B,\""), "C"} << raw("A\0 B,\",C");
        // The blank before 0x00 forces quotes, and the quote after 0x00 is still doubled.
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
        // splitLine drops a trailing empty field. A, "" joins to "A," and splits back to A alone,
        // while three empty cells join to ",," and give two.
        if (expected.last().isEmpty())
            expected.removeLast();
        QCOMPARE(split(join(texts)), expected);
    }
};

QTEST_APPLESS_MAIN(TestLineSplit)
#include "tst_linesplit.moc"
