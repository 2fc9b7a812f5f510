#include "common/Failure.h"
#include "toolkit/PictureLoader.h"

#include "support/TestText.h"

#include <QColor>
#include <QImage>
#include <QTest>

#include <cstdint>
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
