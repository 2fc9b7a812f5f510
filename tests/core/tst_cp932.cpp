/*
 * Tests the CP932 conversions toolkit::fromCp932 and toolkit::toCp932 in two ways: against fixed
 * byte strings, and by sweeping every single byte and every lead and trail pair. Decoding turns
 * bytes that form no character into U+FFFD. Encoding writes any character without a code, U+FFFD
 * included, as the pair 0xFC 0xFC. Characters that decode from more than one code must encode back
 * to just one of them. The sweep checks this for every decoded character, using common::isLeadByte
 * and common::isTrailByte to choose which bytes to try.
 */
#include "common/Cp932Text.h"
#include "toolkit/Cp932.h"

#include "support/TestText.h"

#include <QHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using testing::qbytes;
using testing::raw;

// Rows of the NEC and IBM extensions, whose characters also have another code.
bool inExtensionRows(int code)
{
    // Codes are packed as lead << 8 | trail, so this takes the lead byte, e.g. 0xFA5C gives 0xFA;
    // single-byte codes have lead 0 and never match.
    const int lead = code >> 8;
    return lead == 0x87 || lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC);
}

} // namespace

class TestCp932 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the bytes, the text they decode to, and the bytes that text encodes back to;
    // rows made by both round-trip exactly.
    void conversions_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("back"); // the bytes of the text

        const auto both = [](const char *name, const QByteArray &bytes, const QString &text) {
            QTest::newRow(name) << bytes << text << bytes;
        };
        both("ASCII, backslash and tilde", raw("A\\~ z"), u"A\\~ z"_s);
        both("control bytes as themselves", raw("\x1a\x1c\x7f\x01\x1f"), u"\x1a\x1c\x7f\x01\x1f"_s);
        // These single bytes decode to code points of their own rather than to U+FFFD, so they
        // survive the round trip.
        both("0x80", raw("\x80"), u"\u0080"_s);
        both("0xA0", raw("\xa0"), u"\uF8F0"_s);
        both("half-width katakana", raw("\xa1\xb1\xdf"), u"\uFF61\uFF71\uFF9F"_s);
        both("0xFD to 0xFF", raw("\xfd\xfe\xff"), u"\uF8F1\uF8F2\uF8F3"_s);
        both("kanji and kana", testing::sjBytes(u"買う物"), u"買う物"_s);
        both("0x81 0x60 is the full-width tilde", raw("\x81\x60"), u"\uFF5E"_s);
        both("0x81 0x5C and 0x81 0x5F", raw("\x81\x5c\x81\x5f"), u"\u2015\uFF3C"_s);
        // 0x5C as a trail byte belongs to its pair and is not read as a backslash.
        both("trail 0x5C", raw("\x83\x5c\x95\x5c"), u"ソ表"_s);
        both("NEC special characters", raw("\x87\x40\x87\x82"), u"\u2460\u2116"_s);
        both("IBM extensions", raw("\xfa\x40\xfa\x5c"), u"\u2170\u7E8A"_s);
        both("user-defined area", raw("\xf0\x40\xf9\xfc"), u"\uE000\uE757"_s);
        // After the pair 0x82 0xA0, the next 0xA0 is again a single byte, so decoding must resume
        // right after each pair.
        both("mixed single and double bytes", raw("\x80" "a\x82\xa0\xa0\xff"), u"\u0080a\u3042\uF8F0\uF8F3"_s);

        // A character with two codes goes back to the one Windows writes.
        QTest::newRow("NEC-selected IBM extension") << raw("\xed\x40") << u"\u7E8A"_s << raw("\xfa\x5c");
        // The text is one character with two codes; the encoder picks 0x81 0xE0 over the 0x87 0x90
        // it came from.
        QTest::newRow("NEC row 13 twin of JIS") << raw("\x87\x90") << u"\u2252"_s << raw("\x81\xe0");
        QTest::newRow("not sign in three rows") << raw("\xee\xf9") << u"\uFFE2"_s << raw("\x81\xca");

        // Bytes that form no character.
        QTest::newRow("lead byte at the end") << raw("a\x81") << u"a\uFFFD"_s << raw("a\xfc\xfc");
        QTest::newRow("lead byte before a blank") << raw("\x81 b") << u"\uFFFD b"_s << raw("\xfc\xfc b");
        QTest::newRow("lead byte before 0x7F") << raw("\x81\x7f") << u"\uFFFD\x7f"_s << raw("\xfc\xfc\x7f");
        QTest::newRow("lead byte before 0xFD") << raw("\x9f\xfd") << u"\uFFFD\uF8F1"_s << raw("\xfc\xfc\xfd");
        QTest::newRow("lead byte before a slash") << raw("\x81/") << u"\uFFFD/"_s << raw("\xfc\xfc/");
        // Both bytes are a valid lead and trail, yet the table has no character for them, so the
        // pair becomes one U+FFFD and the x after it survives.
        QTest::newRow("pair the table lacks") << raw("\x85\x40x") << u"\uFFFDx"_s << raw("\xfc\xfcx");
    }

    void conversions()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QByteArray, back);
        // Encoding is checked against back, not bytes, because twins and invalid input do not
        // return to the bytes they came from.
        QCOMPARE(toolkit::fromCp932(testing::bytes(bytes)), text);
        QCOMPARE(qbytes(toolkit::toCp932(text)), back);
    }

    void textsWithoutCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("yen sign") << u"\u00A5"_s << raw("\xfc\xfc");
        QTest::newRow("replacement character") << u"a\uFFFD"_s << raw("a\xfc\xfc");
        // The emoji is two UTF-16 units but yields a single 0xFC 0xFC, so encoding replaces per
        // code point.
        QTest::newRow("outside the BMP") << u"x\U0001F600y"_s << raw("x\xfc\xfcy");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void textsWithoutCodes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(qbytes(toolkit::toCp932(text)), bytes);
    }

    // Every byte that is no lead byte and every pair of the table is one
    // character; no two of them share a character, except the twins of the
    // NEC and IBM extensions, of which the text goes back to exactly one.
    void codesAndCharacters()
    {
        // Maps each decoded character to every code that produced it: single bytes by their value,
        // pairs as lead << 8 | trail, e.g. 0x82 0xA0 as 0x82A0.
        QHash<char16_t, QList<int>> codes;
        // Every byte that is not a lead byte must decode to exactly one real character, so no
        // single byte is left undefined.
        for (int b = 0; b <= 0xFF; ++b) {
            if (common::isLeadByte(static_cast<unsigned char>(b)))
                continue;
            const QString text = toolkit::fromCp932(std::string(1, char(b)));
            QCOMPARE(text.size(), 1);
            QVERIFY(text.at(0) != QChar::ReplacementCharacter);
            codes[text.at(0).unicode()].append(b);
        }
        int pairs = 0;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!common::isLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (!common::isTrailByte(static_cast<unsigned char>(trail)))
                    continue;
                const QString text = toolkit::fromCp932(std::string{char(lead), char(trail)});
                QCOMPARE(text.size(), 1);
                // Pairs the table lacks decode to U+FFFD; they are skipped and not counted in
                // pairs.
                if (text.at(0) == QChar::ReplacementCharacter)
                    continue;
                ++pairs;
                codes[text.at(0).unicode()].append(lead << 8 | trail);
            }
        }
        // 7,724 characters of Windows' table and 1,880 of the user-defined area.
        QCOMPARE(pairs, 9604);
        // Each character is encoded and its code rebuilt the same way; the encoder's choice must
        // be one of the codes that decode to it, and every other code must lie in the extension
        // rows. The failure message prints the character or code in hex.
        for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
            const std::string back = toolkit::toCp932(QString(QChar(it.key())));
            const int backCode = back.size() == 1
                ? static_cast<unsigned char>(back[0])
                : static_cast<unsigned char>(back[0]) << 8 | static_cast<unsigned char>(back[1]);
            QVERIFY2(it.value().contains(backCode), qPrintable(QString::number(it.key(), 16)));
            for (const int code : it.value())
                QVERIFY2(code == backCode || inExtensionRows(code), qPrintable(QString::number(code, 16)));
        }
    }
};

QTEST_APPLESS_MAIN(TestCp932)
#include "tst_cp932.moc"
