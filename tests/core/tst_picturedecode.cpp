#include "common/Failure.h"
#include "toolkit/PictureLoader.h"

#include "support/TestText.h"

#include <QBuffer>
#include <QColor>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <string>

using testing::putU16;
using testing::putU32;

namespace {

// A 24-bit bitmap with a 40-byte info header; pixels are the rows as stored,
// each padded to 4 bytes by the caller. compression 0 is uncompressed.
QByteArray bitmap24(std::int32_t width, std::int32_t height, const QByteArray &pixels,
                    std::uint32_t compression = 0)
{
    QByteArray b("BM");
    putU32(b, 54 + std::uint32_t(pixels.size()));
    putU32(b, 0);
    putU32(b, 54);
    putU32(b, 40);
    putU32(b, std::uint32_t(width));
    putU32(b, std::uint32_t(height));
    putU16(b, 1);
    putU16(b, 24);
    putU32(b, compression);
    b.append(QByteArray(20, '\0'));
    return b + pixels;
}

void patchU32(QByteArray &b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// An uncompressed bitmap with the 40-byte info header, a grey colour table
// for 8 bits or fewer, the same resolution both ways, and rows padded to 4
// bytes. Every byte of the pixel data differs from its neighbours, padding
// included.
QByteArray patterned(std::int32_t width, std::int32_t height, int bits = 24, std::int32_t dotsPerMeter = 0)
{
    const int rowBytes = (width * bits + 31) / 32 * 4;
    const int pixelBytes = rowBytes * std::abs(height);
    const int colours = bits <= 8 ? 1 << bits : 0;
    QByteArray b("BM");
    putU32(b, std::uint32_t(54 + 4 * colours + pixelBytes));
    putU32(b, 0);
    putU32(b, std::uint32_t(54 + 4 * colours));
    putU32(b, 40);
    putU32(b, std::uint32_t(width));
    putU32(b, std::uint32_t(height));
    putU16(b, 1);
    putU16(b, std::uint32_t(bits));
    putU32(b, 0);
    putU32(b, std::uint32_t(pixelBytes));
    putU32(b, std::uint32_t(dotsPerMeter));
    putU32(b, std::uint32_t(dotsPerMeter));
    putU32(b, 0);
    putU32(b, 0);
    for (int i = 0; i < colours; ++i) {
        const char grey = char(i * 255 / (colours - 1));
        b.append(grey).append(grey).append(grey).append('\0');
    }
    for (int i = 0; i < pixelBytes; ++i)
        b.append(char((i * 37 + 11) & 0xFF));
    return b;
}

QByteArray withU32(QByteArray b, int at, std::uint32_t v)
{
    patchU32(b, at, v);
    return b;
}

// Two pixels, blue-green-red each, and the row's padding.
const QByteArray twoPixels("\x10\x20\x30\x40\x50\x60\0\0", 8);
// Two rows of one pixel, the first stored row white, the second black.
const QByteArray whiteThenBlack("\xff\xff\xff\0\0\0\0\0", 8);

} // namespace

class TestPictureDecode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("topLeft");

        QTest::newRow("no bytes: 0 x 0") << QByteArray() << QSize(0, 0) << QColor();
        QTest::newRow("2 x 1") << bitmap24(2, 1, twoPixels) << QSize(2, 1) << QColor(0x30, 0x20, 0x10);
        // Rows are stored bottom up, or top down for a negative height.
        QTest::newRow("bottom-up") << bitmap24(1, 2, whiteThenBlack) << QSize(1, 2) << QColor(Qt::black);
        QTest::newRow("top-down") << bitmap24(1, -2, whiteThenBlack) << QSize(1, 2) << QColor(Qt::white);
    }

    void decodes()
    {
        QFETCH(QByteArray, content);
        QFETCH(QSize, size);
        QFETCH(QColor, topLeft);

        std::string bytes = testing::bytes(content);
        const QImage picture = toolkit::decodePicture(bytes);
        // The picture keeps its pixels when the bytes it came from change.
        bytes.assign(bytes.size(), '\0');
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.isNull(), size.isEmpty());
        if (!picture.isNull())
            QCOMPARE(picture.pixelColor(0, 0), topLeft);
    }

    // Qt's reader is the reference for every bitmap: the program's own
    // decoding of the common kind must give the same picture, and everything
    // else goes to the reader. Where the pixel data end early the reader
    // leaves the missing rows unset, so only the rows held whole are compared.
    void matchesQtReader_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("firstRow");       // rows compared: firstRow to lastRow
        QTest::addColumn<int>("lastRow");        // -1: the last
        QTest::addColumn<int>("allocationLimit"); // megabytes for the reader; 0: as it is

        for (int width = 1; width <= 5; ++width) {
            QTest::addRow("%d x 3 bottom-up", width) << patterned(width, 3) << 0 << -1 << 0;
            QTest::addRow("%d x 3 top-down", width) << patterned(width, -3) << 0 << -1 << 0;
        }
        QTest::newRow("resolution 3780") << patterned(3, 2, 24, 3780) << 0 << -1 << 0;
        QTest::newRow("resolution 3780, top-down") << patterned(3, -2, 24, 3780) << 0 << -1 << 0;
        QTest::newRow("horizontal resolution only") << withU32(patterned(3, 2), 38, 2835) << 0 << -1 << 0;
        QTest::newRow("resolution -1") << patterned(3, 2, 24, -1) << 0 << -1 << 0;
        QTest::newRow("1 x 1") << patterned(1, 1) << 0 << -1 << 0;
        QTest::newRow("100 x 100") << patterned(100, 100) << 0 << -1 << 0;

        const QByteArray plain = patterned(3, 4);
        QTest::newRow("pixel data after a gap") << withU32(plain.left(54) + "gap!" + plain.mid(54), 10, 58) << 0
                                                << -1 << 0;
        QTest::newRow("pixel offset inside the headers") << withU32(plain, 10, 20) << 0 << -1 << 0;
        QTest::newRow("pixel offset 0") << withU32(plain, 10, 0) << 0 << -1 << 0;
        QTest::newRow("bytes after the pixel data") << plain + "tail" << 0 << -1 << 0;
        // Stored rows 0 and 1 of 4 (12 bytes each) are whole.
        QTest::newRow("cut short, bottom-up") << plain.left(54 + 30) << 2 << 3 << 0;
        QTest::newRow("cut short, top-down") << patterned(3, -4).left(54 + 30) << 0 << 1 << 0;
        QTest::newRow("last row's padding missing") << plain.left(plain.size() - 1) << 1 << 3 << 0;
        QTest::newRow("headers only") << plain.left(54) << 0 << -1 << 0;

        QTest::newRow("32 bits") << patterned(3, 2, 32) << 0 << -1 << 0;
        QTest::newRow("16 bits") << patterned(3, 2, 16) << 0 << -1 << 0;
        QTest::newRow("8 bits with colour table") << patterned(3, 2, 8, 3780) << 0 << -1 << 0;
        QTest::newRow("1 bit") << patterned(9, 2, 1) << 0 << -1 << 0;
        QTest::newRow("two planes") << withU32(plain, 26, 0x00180002) << 0 << -1 << 0;
        QTest::newRow("bit fields at 24 bits") << withU32(plain, 30, 3) << 0 << -1 << 0;
        // 600 x 600 pixels of 4 bytes are over 1 MiB.
        QTest::newRow("over the allocation limit") << patterned(600, 600) << 0 << -1 << 1;
    }

    void matchesQtReader()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, firstRow);
        QFETCH(int, lastRow);
        QFETCH(int, allocationLimit);

        const int previousLimit = QImageReader::allocationLimit();
        const auto restoreLimit = qScopeGuard([previousLimit] { QImageReader::setAllocationLimit(previousLimit); });
        if (allocationLimit > 0)
            QImageReader::setAllocationLimit(allocationLimit);

        QBuffer device(&content);
        device.open(QIODevice::ReadOnly);
        QImageReader reader(&device, "bmp");
        const QImage expected = reader.read();
        const std::string bytes = testing::bytes(content);
        if (expected.isNull()) {
            QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, toolkit::decodePicture(bytes));
            return;
        }

        const QImage picture = toolkit::decodePicture(bytes);
        QCOMPARE(picture.format(), expected.format());
        QCOMPARE(picture.size(), expected.size());
        QCOMPARE(picture.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(picture.dotsPerMeterY(), expected.dotsPerMeterY());
        QCOMPARE(picture.colorTable(), expected.colorTable());
        QCOMPARE(picture.textKeys(), expected.textKeys());
        QCOMPARE(picture.colorSpace(), expected.colorSpace());
        QCOMPARE(picture.devicePixelRatio(), expected.devicePixelRatio());
        if (lastRow < 0)
            lastRow = expected.height() - 1;
        const qsizetype rowBytes = (qsizetype(expected.width()) * expected.depth() + 7) / 8;
        for (int y = firstRow; y <= lastRow; ++y) {
            const auto row = [rowBytes, y](const QImage &image) {
                return QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
            };
            QCOMPARE(row(picture).toHex(), row(expected).toHex());
        }
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("readError"); // else EInvalidGraphic

        QTest::newRow("13 bytes") << bitmap24(2, 1, twoPixels).left(13) << true;
        QTest::newRow("info header cut short") << bitmap24(2, 1, twoPixels).left(40) << false;
        QTest::newRow("no BM") << bitmap24(2, 1, twoPixels).replace(0, 2, "XX") << false;
        QTest::newRow("width 0") << bitmap24(0, 1, twoPixels) << false;
        // Headers the checks pass but the decoder cannot read.
        QTest::newRow("unknown compression") << bitmap24(2, 1, twoPixels, 9) << false;
        QTest::newRow("RLE8 at 24 bits") << bitmap24(2, 1, twoPixels, 1) << false;
    }

    void refuses()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, readError);

        const std::string bytes = testing::bytes(content);
        if (readError)
            QVERIFY_THROWS_EXCEPTION(EReadError, toolkit::decodePicture(bytes));
        else
            QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, toolkit::decodePicture(bytes));
    }
};

QTEST_APPLESS_MAIN(TestPictureDecode)
#include "tst_picturedecode.moc"
