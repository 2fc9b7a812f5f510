#include "toolkit/PictureLoader.h"

#include "generation/BitmapFile.h"
#include "toolkit/Failure.h"
#include "toolkit/HostFiles.h"

#include <QBuffer>
#include <QImageReader>

namespace toolkit {

namespace {
// "ビットマップイメージが不正です"
const char invalidBitmap[] = "\x83\x72\x83\x62\x83\x67\x83\x7d\x83\x62\x83\x76\x83\x43\x83\x81"
                             "\x81\x5b\x83\x57\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7";
} // namespace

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
        throw EInvalidGraphic(invalidBitmap);
    // Detach from the file's bytes, which go away with this call.
    picture.detach();
    return picture;
}

} // namespace toolkit
