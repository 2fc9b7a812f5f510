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
    if (generation::checkBitmapStart(bytes) == generation::BitmapStart::Empty)
        return QImage();

    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage picture = reader.read();
    if (picture.isNull())
        throw EInvalidGraphic(generation::invalidBitmapMessage());
    // Detach from the file's bytes, which go away with this call.
    picture.detach();
    return picture;
}

} // namespace toolkit
