/*
 * Converts between code page 932 bytes and Qt strings. Decoding walks the bytes itself: pairs come
 * from a double-byte table built once from Qt's "windows-31j" decoder, and single bytes come from
 * fixed rules, so the codec runs only while the table is built. Encoding hands runs of text to the
 * codec and writes the characters that ownSingleByte claims as single bytes itself, splitting the
 * runs around them.
 */
#include "toolkit/Cp932.h"

#include "common/Cp932Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <optional>

namespace toolkit {

namespace {

// Rows cover the lead ranges 0x81..0x9F (31 bytes) and 0xE0..0xFC (29 bytes), 60 rows in all;
// columns cover trail bytes 0x40..0xFC, 189 in all.
constexpr int LeadBytes = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
constexpr int FirstTrail = 0x40;
constexpr int TrailBytes = 0xFC - FirstTrail + 1;

// Packs both lead ranges into rows 0..59: 0x9F gives row 30 and 0xE0 gives row 31.
int leadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1); }

// The characters of the double-byte codes, 0 where the table has none.
// Qt's "windows-31j" codec (ICU) holds Windows' double-byte table; only its
// single bytes differ from Windows', and those are not taken from it.
using DoubleByteTable = std::array<std::array<char16_t, TrailBytes>, LeadBytes>;

char16_t decodedPair(QStringDecoder &decoder, unsigned char lead, unsigned char trail)
{
    const char pair[2] = {char(lead), char(trail)};
    const QString text = decoder.decode(QByteArrayView(pair, 2));
    // A pair that the codec splits, drops or replaces gives 0, so the table counts it as missing.
    return text.size() == 1 && text.at(0) != QChar::ReplacementCharacter ? text.at(0).unicode() : 0;
}

DoubleByteTable makeDoubleByteTable()
{
    DoubleByteTable table{};
    // Stateless, so each decode call, whether per row or per pair, starts afresh whatever an
    // earlier call left.
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!common::isLeadByte(static_cast<unsigned char>(lead)))
            continue;
        auto &row = table[std::size_t(leadIndex(static_cast<unsigned char>(lead)))];
        // One call per row: every trail byte but 0x7F, each pair one character.
        char rowPairs[TrailBytes * 2];
        qsizetype length = 0;
        for (int trail = FirstTrail; trail < FirstTrail + TrailBytes; ++trail) {
            if (common::isTrailByte(static_cast<unsigned char>(trail))) {
                rowPairs[length++] = char(lead);
                rowPairs[length++] = char(trail);
            }
        }
        const QByteArrayView pairs(rowPairs, length);
        const QString text = decoder.decode(pairs);
        // With one character per pair, character i belongs to pair i; if any pair gave two
        // characters or none, the positions no longer line up and each pair is decoded alone.
        const bool onePerPair = text.size() * 2 == pairs.size();
        for (qsizetype i = 0; i * 2 < pairs.size(); ++i) {
            const auto trail = static_cast<unsigned char>(pairs.at(i * 2 + 1));
            char16_t c = 0;
            if (onePerPair)
                c = text.at(i) == QChar::ReplacementCharacter ? 0 : text.at(i).unicode();
            else
                c = decodedPair(decoder, static_cast<unsigned char>(lead), trail);
            row[std::size_t(trail - FirstTrail)] = c;
        }
    }
    return table;
}

const DoubleByteTable &doubleByteTable()
{
    // Built on first use only, and only once even when several threads ask at the same time.
    static const DoubleByteTable table = makeDoubleByteTable();
    return table;
}

// The character of a byte that is no lead byte.
char16_t singleByteCharacter(unsigned char b)
{
    if (b <= 0x80)
        return b;
    if (b == 0xA0)
        return 0xF8F0;
    // For example, 0xA1 gives U+FF61 and 0xDF gives U+FF9F.
    if (b <= 0xDF)
        return char16_t(0xFF61 + (b - 0xA1));
    return char16_t(0xF8F1 + (b - 0xFD));
}

// The single byte that a character is written as where the codec would
// write another, or -1 for a character left to the codec.
int ownSingleByte(char16_t c)
{
    // So characters up to U+0080, plain ASCII included, never reach the codec.
    if (c <= 0x80)
        return c;
    if (c == 0xF8F0)
        return 0xA0;
    if (c >= 0xF8F1 && c <= 0xF8F3)
        return 0xFD + (c - 0xF8F1);
    return -1;
}

} // namespace

QString fromCp932(std::string_view bytes)
{
    // Sized at one character per byte, the most any input gives; 3 bytes holding one pair write 2
    // characters, and the string is cut to 2.
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    text.truncate(qsizetype(fromCp932Into(bytes, reinterpret_cast<char16_t *>(text.data()))));
    return text;
}

std::size_t fromCp932Into(std::string_view bytes, char16_t *out)
{
    const DoubleByteTable &table = doubleByteTable();
    char16_t *const start = out;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[pos]);
        if (!common::isLeadByte(b)) {
            *out++ = singleByteCharacter(b);
            ++pos;
            continue;
        }
        const auto trail = pos + 1 < bytes.size() ? static_cast<unsigned char>(bytes[pos + 1]) : 0;
        if (pos + 1 < bytes.size() && common::isTrailByte(trail)) {
            const char16_t c = table[std::size_t(leadIndex(b))][std::size_t(trail - FirstTrail)];
            *out++ = c ? c : char16_t(QChar::ReplacementCharacter);
            pos += 2;
        } else {
            *out++ = QChar::ReplacementCharacter;
            ++pos;
        }
    }
    return std::size_t(out - start);
}

std::string toCp932(QStringView text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    std::optional<QStringEncoder> encoder;
    qsizetype runStart = 0;
    const auto encodeRun = [&](qsizetype end) {
        if (end <= runStart)
            return;
        if (!encoder)
            encoder.emplace("windows-31j");
        const QByteArray encoded = encoder->encode(text.sliced(runStart, end - runStart));
        bytes.append(encoded.constData(), std::size_t(encoded.size()));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Surrogate halves give -1, so both halves of a pair stay in one run.
        const int own = ownSingleByte(text.at(i).unicode());
        if (own < 0)
            continue;
        encodeRun(i);
        bytes += char(own);
        runStart = i + 1;
    }
    encodeRun(text.size());
    return bytes;
}

} // namespace toolkit
