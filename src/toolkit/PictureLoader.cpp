#include "toolkit/PictureLoader.h"

#include "common/BitmapFile.h"
#include "common/Failure.h"
#include "toolkit/HostFiles.h"

#include <QBuffer>
#include <QImageReader>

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

} // namespace

QImage loadPicture(std::string_view cp932Path)
{
    const BufferUse use;
    std::string &bytes = fileBuffer();
    try {
        readWholeFile(cp932Path, bytes);
    } catch (const EInOutError &) {
        throw EFOpenError(common::cannotOpenMessage(cp932Path));
    }
    return decodePicture(bytes);
}

QImage decodePicture(std::string_view fileBytes)
{
    if (common::checkBitmapStart(fileBytes) == common::BitmapStart::Empty)
        return QImage();

    QByteArray data = QByteArray::fromRawData(fileBytes.data(), qsizetype(fileBytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage picture = reader.read();
    if (picture.isNull())
        throw EInvalidGraphic(common::invalidBitmapMessage());
    // Detach from the caller's bytes, which may go away after this call.
    picture.detach();
    return picture;
}

} // namespace toolkit
