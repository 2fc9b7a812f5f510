/*
 * Checks the bitmap-file routines of common against hand-built files. checkBitmapStart sorts bytes
 * into empty, a bitmap start, a read error or an invalid bitmap; findBitmap24Layout finds the
 * pixel rows of a plain 24-bit file or gives nothing; convertBitmap24Row turns blue-green-red
 * triples into 32-bit pixels; and the messages come out in code page 932. Each file starts from
 * testing::bitmapFile and is changed by the patch helpers, which overwrite little-endian header
 * fields in a copy, so one base file can feed many rows. The _data slots build the tables, and
 * each test slot checks one row at a time on an exact-size copy of the bytes.
 */
#include "common/BitmapFile.h"
#include "common/Failure.h"

#include "support/TestText.h"

#include <QTest>

#include <cstdint>
#include <limits>
#include <optional>

using testing::putU16;
using testing::putU32;

namespace {

// Writes v as four little-endian bytes, lowest first, at at..at+3, so 0x12345678 becomes 78 56 34
// 12; the caller keeps at+3 inside b.
void patchU32(QByteArray &b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// The info header's size field, right after the 14-byte file header.
constexpr int InfoSizeAt = 14;
// The file header's offset of the pixel data, counted from the start of the file.
constexpr int PixelOffsetAt = 10;

// A bitmap file: file header, an info header of infoSize bytes (12 for the
// core header with 16-bit sizes) holding width and height at 24 bits per pixel,
// then pixelBytes bytes. The pixel data offset points right after the headers.
QByteArray bitmap(std::uint32_t infoSize, std::int32_t width, std::int32_t height, int pixelBytes = 4)
{
    return testing::bitmapFile(infoSize, width, height, pixelBytes);
}

// b is taken by value, so the caller's file stays as it was and can be patched again for the next
// row.
QByteArray withPixelOffset(QByteArray b, std::uint32_t offset)
{
    patchU32(b, PixelOffsetAt, offset);
    return b;
}

// Only the low 16 bits of v are kept: 0x10020 writes 20 00.
void patchU16(QByteArray &b, int at, std::uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

// Used for the info header's planes (26) and bits per pixel (28), which follow width at 18 and
// height at 22.
QByteArray withU16(QByteArray b, int at, std::uint32_t v)
{
    patchU16(b, at, v);
    return b;
}

// Used for the compression field at 30 and the resolutions at 38 and 42.
QByteArray withU32(QByteArray b, int at, std::uint32_t v)
{
    patchU32(b, at, v);
    return b;
}

QByteArray withInfoSize(QByteArray b, std::uint32_t infoSize)
{
    patchU32(b, InfoSizeAt, infoSize);
    return b;
}

// Labels the prefix rows; any size not listed, 124 among them, reads as v5.
const char *headerName(std::uint32_t infoSize)
{
    switch (infoSize) {
    case 12: return "core";
    case 40: return "info";
    case 52: return "info+rgb";
    case 56: return "info+rgba";
    case 108: return "v4";
    default: return "v5";
    }
}

} // namespace

class TestBitmapFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkBitmapStart_data()
    {
        QTest::addColumn<QByteArray>("content");
        // "empty" and "bitmap" come from the returned value, "read" and "invalid" from the
        // exception caught.
        QTest::addColumn<QString>("outcome"); // empty, bitmap, read, invalid

        const QString empty = QStringLiteral("empty");
        const QString ok = QStringLiteral("bitmap");
        const QString read = QStringLiteral("read");
        const QString invalid = QStringLiteral("invalid");

        // Below the 14 bytes of a file header the outcome is a read error whatever the bytes; from
        // 14 bytes on, a start other than BM is invalid.
        QTest::newRow("zero bytes") << QByteArray() << empty;
        QTest::newRow("one byte B") << QByteArray("B") << read;
        QTest::newRow("13 bytes not BM") << QByteArray(13, 'x') << read;
        QTest::newRow("14 bytes not BM") << QByteArray(14, 'x') << invalid;
        QTest::newRow("lower-case bm") << bitmap(40, 1, 1).replace(0, 2, "bm") << invalid;
        QTest::newRow("MB") << bitmap(40, 1, 1).replace(0, 2, "MB") << invalid;
        QTest::newRow("PNG signature") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << invalid;

        // Every length of a whole file's prefix. The pixel offset is put at 14,
        // inside every prefix, so that only the missing header bytes refuse it.
        for (std::uint32_t infoSize : {12u, 40u, 52u, 56u, 108u, 124u}) {
            // Sixteen pixel bytes make the whole file longer than its headers.
            const QByteArray whole = withPixelOffset(bitmap(infoSize, 2, 2, 16), 14);
            for (int length = 1; length <= whole.size(); ++length) {
                // For the core header: lengths 1 to 13 fail to read, 14 to 25 are invalid because
                // the 12-byte info header is cut short, and 26 onward pass.
                const QString expected = length < 14                  ? read
                                         : length < 14 + int(infoSize) ? invalid
                                                                       : ok;
                QTest::addRow("%s header, first %d bytes", headerName(infoSize), length)
                    << whole.left(length) << expected;
            }
        }

        // 200 pixel bytes keep sizes such as 41 and 64 inside the file, so only the unknown size
        // can refuse them.
        for (std::uint32_t unknown : {0u, 4u, 16u, 39u, 41u, 64u, 0xFFFFFFFFu})
            QTest::addRow("info header size %u", unknown) << withInfoSize(bitmap(124, 1, 1, 200), unknown) << invalid;

        // Width must be positive and at most 32768; height must be nonzero, with a negative one
        // meaning top-down, and its magnitude is limited the same way.
        const std::int32_t minInt = std::numeric_limits<std::int32_t>::min();
        QTest::newRow("width 0") << bitmap(40, 0, 1) << invalid;
        QTest::newRow("height 0") << bitmap(40, 1, 0) << invalid;
        QTest::newRow("width -1") << bitmap(40, -1, 1) << invalid;
        QTest::newRow("width lowest int") << bitmap(40, minInt, 1) << invalid;
        QTest::newRow("height -1, top-down") << bitmap(40, 1, -1) << ok;
        QTest::newRow("height lowest int") << bitmap(40, 1, minInt) << invalid;
        QTest::newRow("width 32768") << bitmap(40, 32768, 1) << ok;
        QTest::newRow("width 32769") << bitmap(40, 32769, 1) << invalid;
        QTest::newRow("height 32768") << bitmap(40, 1, 32768) << ok;
        QTest::newRow("height 32769") << bitmap(40, 1, 32769) << invalid;
        QTest::newRow("height -32768") << bitmap(40, 1, -32768) << ok;
        QTest::newRow("height -32769") << bitmap(40, 1, -32769) << invalid;
        // 8192 × 8192 is 2^26 pixels, 256 MiB at four bytes a pixel; one more row is over the
        // limit whichever direction the rows run.
        QTest::newRow("8192 x 8192: 256 MiB") << bitmap(40, 8192, 8192) << ok;
        QTest::newRow("8192 x 8193: over 256 MiB") << bitmap(40, 8192, 8193) << invalid;
        QTest::newRow("8192 x -8193: over 256 MiB") << bitmap(40, 8192, -8193) << invalid;
        QTest::newRow("32768 x 32768") << bitmap(124, 32768, 32768) << invalid;
        QTest::newRow("core 1 x 1") << bitmap(12, 1, 1) << ok;
        QTest::newRow("core width 0") << bitmap(12, 0, 1) << invalid;
        QTest::newRow("core height 0") << bitmap(12, 1, 0) << invalid;
        // The core header's 16-bit width can hold 65535, but the 32768 limit still refuses it.
        QTest::newRow("core width 65535") << bitmap(12, 65535, 1) << invalid;
        QTest::newRow("core 32768 x 2048: 256 MiB") << bitmap(12, 32768, 2048) << ok;
        QTest::newRow("core 32768 x 2049: over 256 MiB") << bitmap(12, 32768, 2049) << invalid;

        const QByteArray plain = bitmap(40, 1, 1, 4);
        const std::uint32_t size = std::uint32_t(plain.size());
        // The offset may point exactly at the file's end, with no pixel bytes after it, but not
        // one byte past.
        QTest::newRow("pixel data at the end of the file") << withPixelOffset(plain, size) << ok;
        QTest::newRow("pixel data one past the end") << withPixelOffset(plain, size + 1) << invalid;
        QTest::newRow("pixel offset 2^32-1") << withPixelOffset(plain, 0xFFFFFFFFu) << invalid;
        // An offset at 2^31 lies past any file here and is refused like the largest one.
        QTest::newRow("pixel offset 2^31") << withPixelOffset(plain, 0x80000000u) << invalid;
        // checkBitmapStart asks for no pixel bytes at all, unlike findBitmap24Layout.
        QTest::newRow("headers only, no pixels") << bitmap(40, 1, 1, 0) << ok;
    }

    void checkBitmapStart()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, outcome);

        // A copy of exactly the bytes, so that a read past them is a fault the
        // sanitisers see.
        const std::string bytes = testing::bytes(content);
        QString got;
        std::string message;
        try {
            got = common::checkBitmapStart(bytes) == common::BitmapStart::Empty ? QStringLiteral("empty")
                                                                                         : QStringLiteral("bitmap");
        } catch (const EReadError &e) {
            got = QStringLiteral("read");
            message = e.message();
        } catch (const EInvalidGraphic &e) {
            got = QStringLiteral("invalid");
            message = e.message();
        }
        QCOMPARE(got, outcome);
        // The message is code page 932 text, decoded here to compare with the Unicode literal.
        if (outcome == QStringLiteral("read"))
            QCOMPARE(testing::fromSj(message), QStringLiteral(u"ストリームからの読み込みエラー"));
        if (outcome == QStringLiteral("invalid"))
            QCOMPARE(testing::fromSj(message), QStringLiteral(u"ビットマップイメージが不正です"));
    }

    void findBitmap24Layout_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("topDown");
        QTest::addColumn<int>("pixelsAt");
        QTest::addColumn<int>("rowBytes");

        // 3 x 2 pixels: rows of 9 bytes padded to 12.
        const QByteArray plain = bitmap(40, 3, 2, 24);
        // Pixels start at 54, after the 14-byte file header and the 40-byte info header.
        QTest::newRow("bottom-up") << plain << true << 3 << 2 << false << 54 << 12;
        QTest::newRow("top-down") << bitmap(40, 3, -2, 24) << true << 3 << 2 << true << 54 << 12;
        for (int width = 1; width <= 5; ++width) {
            // Three bytes a pixel rounded up to four: width 5 gives 15 bytes, (15 + 3) / 4 * 4 =
            // 16.
            const int rowBytes = (3 * width + 3) / 4 * 4;
            QTest::addRow("width %d", width) << bitmap(40, width, 1, rowBytes) << true << width << 1 << false << 54
                                             << rowBytes;
        }
        // From offset 60 the two 12-byte rows need bytes 60 to 83, and the 30 pixel bytes end the
        // file at 84.
        QTest::newRow("pixel data after a gap") << withPixelOffset(bitmap(40, 3, 2, 30), 60) << true << 3 << 2
                                                << false << 60 << 12;
        QTest::newRow("bytes after the pixel data") << bitmap(40, 3, 2, 25) << true << 3 << 2 << false << 54 << 12;

        // Everything else is left to the general decoder.
        QTest::newRow("last row's padding missing") << plain.left(plain.size() - 1) << false << 0 << 0 << false
                                                    << 0 << 0;
        QTest::newRow("a row missing") << plain.left(plain.size() - 12) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("headers only") << bitmap(40, 3, 2, 0) << false << 0 << 0 << false << 0 << 0;
        // From 58 only 78 − 4 = 74 bytes remain of the 78 the file ends at, 20 short of... rather,
        // the two rows would end at 82, past the file's 78.
        QTest::newRow("gap leaves a row short") << withPixelOffset(plain, 58) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("pixel offset inside the headers") << withPixelOffset(plain, 53) << false << 0 << 0 << false
                                                         << 0 << 0;
        QTest::newRow("pixel offset past the end") << withPixelOffset(plain, 0xFFFFFFFFu) << false << 0 << 0
                                                   << false << 0 << 0;
        // Only the 40-byte info header is taken, and only 24 bits, one plane and compression 0.
        QTest::newRow("core header") << bitmap(12, 3, 2, 24) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("v4 header") << bitmap(108, 3, 2, 24) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("32 bits") << withU16(bitmap(40, 3, 2, 24), 28, 32) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("8 bits") << withU16(plain, 28, 8) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("two planes") << withU16(plain, 26, 2) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("RLE8") << withU32(plain, 30, 1) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("bit fields") << withU32(plain, 30, 3) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("width 0") << bitmap(40, 0, 2, 24) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("width -3") << bitmap(40, -3, 2, 24) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("height 0") << bitmap(40, 3, 0, 24) << false << 0 << 0 << false << 0 << 0;
        QTest::newRow("height lowest int") << bitmap(40, 3, std::numeric_limits<std::int32_t>::min(), 24) << false
                                           << 0 << 0 << false << 0 << 0;
        QTest::newRow("no BM") << plain.left(54).replace(0, 2, "XX") + plain.mid(54) << false << 0 << 0 << false
                               << 0 << 0;
        QTest::newRow("info header cut short") << plain.left(53) << false << 0 << 0 << false << 0 << 0;
    }

    void findBitmap24Layout()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, found);

        const std::string bytes = testing::bytes(content);
        const std::optional<common::Bitmap24Layout> layout = common::findBitmap24Layout(bytes);
        QCOMPARE(layout.has_value(), found);
        if (!found)
            return;
        QTEST(layout->width, "width");
        QTEST(layout->height, "height");
        QTEST(layout->topDown, "topDown");
        QTEST(int(layout->pixelsAt), "pixelsAt");
        QTEST(int(layout->rowBytes), "rowBytes");
    }

    void findBitmap24LayoutResolution()
    {
        // The resolution fields at 38 and 42 are copied as signed 32-bit values, so 0xFFFFFFFF
        // reads back as −1.
        QByteArray content = bitmap(40, 1, 1, 4);
        patchU32(content, 38, 3780);
        patchU32(content, 42, 0xFFFFFFFFu);
        const std::optional<common::Bitmap24Layout> layout = common::findBitmap24Layout(testing::bytes(content));
        QVERIFY(layout);
        QCOMPARE(layout->dotsPerMeterX, 3780);
        QCOMPARE(layout->dotsPerMeterY, -1);
    }

    void convertBitmap24Row()
    {
        // Blue, green, red for each pixel; the bytes after the second pixel
        // are padding and stay unread.
        const unsigned char row[8] = {0x01, 0x02, 0x03, 0xfe, 0x80, 0x00, 0x55, 0x55};
        // The third word is a guard: only as many pixels as the width are written.
        std::uint32_t out[3] = {0, 0, 0x12345678u};
        common::convertBitmap24Row(row, 2, out);
        // Bytes 01 02 03 are blue, green and red, giving 0xAARRGGBB with alpha set to ff.
        QCOMPARE(out[0], 0xff030201u);
        QCOMPARE(out[1], 0xff0080feu);
        QCOMPARE(out[2], 0x12345678u);
    }

    void messagesAreCodePage932()
    {
        QCOMPARE(common::streamReadErrorMessage(), testing::sj(u"ストリームからの読み込みエラー"));
        QCOMPARE(common::invalidBitmapMessage(), testing::sj(u"ビットマップイメージが不正です"));
    }

    void cannotOpenMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("item picture") << QStringLiteral(u"買う物\\いろいろ\\りんご.bmp")
                                      << QStringLiteral(u"ファイル 買う物\\いろいろ\\りんご.bmp は開けません");
        QTest::newRow("empty name cell") << QStringLiteral(u"買う物\\いろいろ\\.bmp")
                                         << QStringLiteral(u"ファイル 買う物\\いろいろ\\.bmp は開けません");
        // The path goes into the message as it is, so a %s in it stays unchanged.
        QTest::newRow("%s in the path stays") << QStringLiteral(u"買う物\\%s\\ソ.bmp")
                                              << QStringLiteral(u"ファイル 買う物\\%s\\ソ.bmp は開けません");
    }

    void cannotOpenMessage()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        // Both sides are compared as code page 932 bytes.
        QCOMPARE(common::cannotOpenMessage(testing::sj(path)), testing::sj(message));
    }
};

// No application object is made; none of these tests draws or needs an event loop.
QTEST_APPLESS_MAIN(TestBitmapFile)
#include "tst_bitmapfile.moc"
