// A picture file's bytes through the checks before decoding and the decoders,
// as the program loads a picture. A file is refused with EReadError or
// EInvalidGraphic, or gives a picture of the size its header states, within
// the program's limits; no other failure may come out. Where the program
// decodes a 24-bit bitmap itself, Qt's reader must give the same picture from
// the same bytes, and refuse none that the program accepts.
// Qt's decoder is not instrumented for coverage: a mutator that keeps the
// file header sound and a branch per kind of decoded picture steer the
// search instead.

#include "FuzzCheck.h"

#include "common/BitmapFile.h"
#include "common/Failure.h"
#include "toolkit/PictureLoader.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

std::int64_t readLittleEndian(const std::uint8_t *at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return bytes == 2 ? std::int64_t(value) : std::int64_t(std::int32_t(value));
}

// Qt is not instrumented, so libFuzzer sees no coverage inside the decoder.
// A branch per pixel format and colour table size lets it keep the inputs
// that decode to different kinds of picture.
volatile int lastLandmark = 0;

[[gnu::noinline]] int landmark(const QImage &picture)
{
    int mark = picture.colorCount() == 0 ? 0 : picture.colorCount() <= 2 ? 1 : picture.colorCount() <= 16 ? 2 : 3;
    switch (picture.format()) {
    case QImage::Format_Mono: return mark + 10;
    case QImage::Format_MonoLSB: return mark + 20;
    case QImage::Format_Indexed8: return mark + 30;
    case QImage::Format_RGB32: return mark + 40;
    case QImage::Format_ARGB32: return mark + 50;
    case QImage::Format_ARGB32_Premultiplied: return mark + 60;
    case QImage::Format_RGB16: return mark + 70;
    case QImage::Format_RGB888: return mark + 80;
    default: return mark + 90;
    }
}

// The picture Qt's reader makes of the bytes; null when it refuses them.
QImage readWithQt(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, "bmp");
    return reader.read();
}

} // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

// Most mutations of a bitmap break its file header and never reach the
// decoder. Three in four mutated inputs get the header mended: the "BM"
// signature, the file size and, for a known info header size, the pixel
// offset right after the info header and the colour table.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 4 == 0 || size < 18)
        return size;
    data[0] = 'B';
    data[1] = 'M';
    for (int i = 0; i < 4; ++i)
        data[2 + i] = std::uint8_t(size >> (8 * i));
    const std::int64_t infoSize = readLittleEndian(data + 14, 4);
    if (seed % 8 < 4 && infoSize >= 12 && infoSize <= 124 && size >= std::size_t(14 + infoSize + 2)) {
        const bool core = infoSize == 12;
        const std::int64_t bits = readLittleEndian(data + 14 + (core ? 10 : 14), 2);
        const std::int64_t colours = bits > 0 && bits <= 8 ? std::int64_t(1) << bits : 0;
        const std::uint32_t offset = std::uint32_t(14 + infoSize + colours * (core ? 3 : 4));
        if (offset <= size)
            for (int i = 0; i < 4; ++i)
                data[10 + i] = std::uint8_t(offset >> (8 * i));
    }
    return size;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The decoder's warnings about broken files would drown libFuzzer's output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static std::unique_ptr<QGuiApplication> application(new QGuiApplication(*argc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // The bitmaps the program decodes itself when the checks pass. Qt's reader
    // leaves rows it cannot read unset, so only these are compared with it.
    const bool ownDecoding = common::findBitmap24Layout(bytes).has_value();
    QImage picture;
    try {
        picture = toolkit::decodePicture(bytes);
    } catch (const EReadError &) {
        FUZZ_REQUIRE(size > 0 && size < 14);
        return 0;
    } catch (const EInvalidGraphic &) {
        FUZZ_REQUIRE(size >= 14);
        return 0;
    }
    if (size == 0) {
        FUZZ_REQUIRE(picture.isNull());
        return 0;
    }
    // Accepted, so the info header is whole: its size at 14, then width and
    // height, 16 bits each in the 12-byte core header, else 32 bits each.
    FUZZ_REQUIRE(!picture.isNull());
    lastLandmark = landmark(picture);
    const int sideBytes = readLittleEndian(data + 14, 4) == 12 ? 2 : 4;
    const std::int64_t width = readLittleEndian(data + 18, sideBytes);
    const std::int64_t height = readLittleEndian(data + 18 + sideBytes, sideBytes);
    FUZZ_REQUIRE(picture.width() == width);
    FUZZ_REQUIRE(picture.height() == (height < 0 ? -height : height));
    FUZZ_REQUIRE(picture.width() <= 32768 && picture.height() <= 32768);
    FUZZ_REQUIRE(std::int64_t(picture.width()) * picture.height() * 4 <= std::int64_t(256) * 1024 * 1024);
    if (ownDecoding) {
        const QImage expected = readWithQt(data, size);
        FUZZ_REQUIRE(!expected.isNull());
        FUZZ_REQUIRE(picture.format() == expected.format());
        FUZZ_REQUIRE(picture.dotsPerMeterX() == expected.dotsPerMeterX());
        FUZZ_REQUIRE(picture.dotsPerMeterY() == expected.dotsPerMeterY());
        FUZZ_REQUIRE(picture.size() == expected.size());
        // Byte for byte: comparing pictures would let the unused byte of
        // 32-bit pixels without alpha differ.
        const std::size_t rowBytes = std::size_t(picture.width()) * 4;
        for (int y = 0; y < picture.height(); ++y)
            FUZZ_REQUIRE(std::memcmp(picture.constScanLine(y), expected.constScanLine(y), rowBytes) == 0);
    }
    return 0;
}
