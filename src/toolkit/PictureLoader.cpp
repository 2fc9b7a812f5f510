#include "toolkit/PictureLoader.h"

#include "common/BitmapFile.h"
#include "common/Failure.h"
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
