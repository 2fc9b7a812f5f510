#include "toolkit/PictureLoader.h"

#include "common/BitmapFile.h"
#include "common/Failure.h"
#include "toolkit/HostFiles.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <optional>
#include <string>

namespace toolkit {

namespace {

// The buffer the picture files are read into, kept from one picture to the
// next up to this size so that loading a sheet's pictures takes no memory
// for reading them.
constexpr std::size_t KeptBufferBytes = 1024 * 1024;

std::string &fileBuffer()
{
    thread_local std::string buffer;
    return buffer;
}

// Frees the buffer on leaving when it grew beyond the size kept.
struct BufferUse {
    BufferUse() = default;
    BufferUse(const BufferUse &) = delete;
    BufferUse &operator=(const BufferUse &) = delete;
    ~BufferUse()
    {
        if (fileBuffer().capacity() > KeptBufferBytes)
            std::string().swap(fileBuffer());
    }
};

// Decodes an uncompressed 24-bit bitmap with the 40-byte info header, the
// kind the sample pictures are, straight from the file's bytes into a picture
// equal to the one Qt's reader gives for them: 32 bits a pixel without alpha,
// the header's resolution. Gives a null picture for any other content, for
// pixel data cut short and for a picture over the reader's allocation limit,
// all of which are left to the reader.
QImage decodeBitmap24(std::string_view fileBytes)
{
    const std::optional<common::Bitmap24Layout> layout = common::findBitmap24Layout(fileBytes);
    if (!layout)
        return QImage();
    const qint64 pictureBytes = qint64(layout->width) * 4 * layout->height;
    const int limitMegabytes = QImageReader::allocationLimit();
    if (limitMegabytes > 0 && pictureBytes > qint64(limitMegabytes) * 1024 * 1024)
        return QImage();
    QImage picture(layout->width, layout->height, QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    picture.setDotsPerMeterX(layout->dotsPerMeterX);
    picture.setDotsPerMeterY(layout->dotsPerMeterY);

    uchar *const top = picture.bits();
    const qsizetype lineBytes = picture.bytesPerLine();
    const auto *stored = reinterpret_cast<const unsigned char *>(fileBytes.data()) + layout->pixelsAt;
    for (int i = 0; i < layout->height; ++i, stored += layout->rowBytes) {
        const int y = layout->topDown ? i : layout->height - 1 - i;
        common::convertBitmap24Row(stored, layout->width, reinterpret_cast<std::uint32_t *>(top + y * lineBytes));
    }
    return picture;
}

} // namespace

QImage loadPicture(std::string_view cp932Path, const BaseFolder &base)
{
    const BufferUse use;
    std::string &bytes = fileBuffer();
    try {
        readWholeFile(cp932Path, bytes, base);
    } catch (const EInOutError &) {
        throw EFOpenError(common::cannotOpenMessage(cp932Path));
    }
    return decodePicture(bytes);
}

QImage decodePicture(std::string_view fileBytes)
{
    if (common::checkBitmapStart(fileBytes) == common::BitmapStart::Empty)
        return QImage();
    QImage picture = decodeBitmap24(fileBytes);
    if (!picture.isNull())
        return picture;

    QByteArray data = QByteArray::fromRawData(fileBytes.data(), qsizetype(fileBytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    picture = reader.read();
    if (picture.isNull())
        throw EInvalidGraphic(common::invalidBitmapMessage());
    // Detach from the caller's bytes, which may go away after this call.
    picture.detach();
    return picture;
}

} // namespace toolkit
