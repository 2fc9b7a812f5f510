#include "common/BitmapFile.h"
#include "common/Failure.h"

#include "support/TestText.h"

#include <QTest>

#include <cstdint>
#include <limits>

using testing::putU16;
using testing::putU32;

namespace {

void patchU32(QByteArray &b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

constexpr int InfoSizeAt = 14;
constexpr int PixelOffsetAt = 10;

// A bitmap file: file header, an info header of infoSize bytes (12 for the
// core header with 16-bit sizes) holding width and height at 24 bits per pixel,
// then pixelBytes bytes. The pixel data offset points right after the headers.
QByteArray bitmap(std::uint32_t infoSize, std::int32_t width, std::int32_t height, int pixelBytes = 4)
{
    return testing::bitmapFile(infoSize, width, height, pixelBytes);
}

QByteArray withPixelOffset(QByteArray b, std::uint32_t offset)
{
    patchU32(b, PixelOffsetAt, offset);
    return b;
}

QByteArray withInfoSize(QByteArray b, std::uint32_t infoSize)
{
    patchU32(b, InfoSizeAt, infoSize);
    return b;
}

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
        QTest::addColumn<QString>("outcome"); // empty, bitmap, read, invalid

        const QString empty = QStringLiteral("empty");
        const QString ok = QStringLiteral("bitmap");
        const QString read = QStringLiteral("read");
        const QString invalid = QStringLiteral("invalid");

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
            const QByteArray whole = withPixelOffset(bitmap(infoSize, 2, 2, 16), 14);
            for (int length = 1; length <= whole.size(); ++length) {
                const QString expected = length < 14                  ? read
                                         : length < 14 + int(infoSize) ? invalid
                                                                       : ok;
                QTest::addRow("%s header, first %d bytes", headerName(infoSize), length)
                    << whole.left(length) << expected;
            }
        }

        for (std::uint32_t unknown : {0u, 4u, 16u, 39u, 41u, 64u, 0xFFFFFFFFu})
            QTest::addRow("info header size %u", unknown) << withInfoSize(bitmap(124, 1, 1, 200), unknown) << invalid;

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
        QTest::newRow("8192 x 8192: 256 MiB") << bitmap(40, 8192, 8192) << ok;
        QTest::newRow("8192 x 8193: over 256 MiB") << bitmap(40, 8192, 8193) << invalid;
        QTest::newRow("8192 x -8193: over 256 MiB") << bitmap(40, 8192, -8193) << invalid;
        QTest::newRow("32768 x 32768") << bitmap(124, 32768, 32768) << invalid;
        QTest::newRow("core 1 x 1") << bitmap(12, 1, 1) << ok;
        QTest::newRow("core width 0") << bitmap(12, 0, 1) << invalid;
        QTest::newRow("core height 0") << bitmap(12, 1, 0) << invalid;
        QTest::newRow("core width 65535") << bitmap(12, 65535, 1) << invalid;
        QTest::newRow("core 32768 x 2048: 256 MiB") << bitmap(12, 32768, 2048) << ok;
        QTest::newRow("core 32768 x 2049: over 256 MiB") << bitmap(12, 32768, 2049) << invalid;

        const QByteArray plain = bitmap(40, 1, 1, 4);
        const std::uint32_t size = std::uint32_t(plain.size());
        QTest::newRow("pixel data at the end of the file") << withPixelOffset(plain, size) << ok;
        QTest::newRow("pixel data one past the end") << withPixelOffset(plain, size + 1) << invalid;
        QTest::newRow("pixel offset 2^32-1") << withPixelOffset(plain, 0xFFFFFFFFu) << invalid;
        QTest::newRow("pixel offset 2^31") << withPixelOffset(plain, 0x80000000u) << invalid;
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
        if (outcome == QStringLiteral("read"))
            QCOMPARE(testing::fromSj(message), QStringLiteral(u"ストリームからの読み込みエラー"));
        if (outcome == QStringLiteral("invalid"))
            QCOMPARE(testing::fromSj(message), QStringLiteral(u"ビットマップイメージが不正です"));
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
        QTest::newRow("%s in the path stays") << QStringLiteral(u"買う物\\%s\\ソ.bmp")
                                              << QStringLiteral(u"ファイル 買う物\\%s\\ソ.bmp は開けません");
    }

    void cannotOpenMessage()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QCOMPARE(common::cannotOpenMessage(testing::sj(path)), testing::sj(message));
    }
};

QTEST_APPLESS_MAIN(TestBitmapFile)
#include "tst_bitmapfile.moc"
