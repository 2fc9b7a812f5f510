#include "toolkit/PictureLoader.h"

#include "generation/BitmapFile.h"
#include "toolkit/Failure.h"
#include "toolkit/HostFiles.h"

#include <QBuffer>
#include <QImageReader>

namespace toolkit {

QImage loadPicture(std::string_view cp932Path)
{
    std::string bytes;
    try {
        bytes = readWholeFile(cp932Path);
    } catch (const EInOutError &) {
        throw EFOpenError(generation::cannotOpenMessage(cp932Path));
    }
    return decodePicture(bytes);
}

QImage decodePicture(std::string_view fileBytes)
{
    if (generation::checkBitmapStart(fileBytes) == generation::BitmapStart::Empty)
        return QImage();

    QByteArray data = QByteArray::fromRawData(fileBytes.data(), qsizetype(fileBytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage picture = reader.read();
    if (picture.isNull())
        throw EInvalidGraphic(generation::invalidBitmapMessage());
    // Detach from the caller's bytes, which may go away after this call.
    picture.detach();
    return picture;
}

} // namespace toolkit
