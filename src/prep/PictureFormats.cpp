/*
 * Helpers for picture files: telling a file's format from its bytes, finding pictures that sit
 * beside a bitmap under the same name, and decoding and converting pictures. Decoding goes through
 * readUpright, which turns a photo by its orientation tag, then through onWhite, which removes
 * alpha. bitmap24File writes the result out as a bitmap. The functions share no state beyond the
 * constant bitmap extension.
 */
#include "prep/PictureFormats.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace prep {

namespace {

// Compared exactly, without the dot; its length plus one is the ".bmp" that picturesNamedLike cuts
// off.
const QString BitmapExtension = QStringLiteral("bmp");

} // namespace

QString readableFormat(std::string_view bytes)
{
    // fromRawData does not copy, so the buffer reads the caller's bytes in place, and bytes must
    // outlive the reader. The format is only a guess from the first bytes, so the full read is
    // what proves the bytes decode whole.
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format.isEmpty() || reader.read().isNull())
        return QString();
    return QString::fromLatin1(format).toUpper();
}

QStringList picturesNamedLike(const QString &bitmapPath)
{
    const QFileInfo bitmap(bitmapPath);
    // For "りんご.bmp", base is "りんご" and prefix "りんご.".
    const QString base = bitmap.fileName().chopped(BitmapExtension.size() + 1);
    const QString prefix = base + QLatin1Char('.');
    QStringList found;
    const QDir folder = bitmap.dir();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!entry.startsWith(prefix))
            continue;
        const QString extension = entry.mid(prefix.size());
        // With that prefix, "りんご.png" passes, while "りんご.old.png", "りんご." and "りんご.bmp" are
        // skipped.
        if (extension.isEmpty() || extension.contains(QLatin1Char('.')) || extension == BitmapExtension)
            continue;
        const QString path = bitmap.path() + QLatin1Char('/') + entry;
        // The file's name alone is not enough: it is kept only when its content opens as a
        // picture.
        if (QImageReader(path).canRead())
            found.append(path);
    }
    return found;
}

QImage readUprightOnWhite(const QByteArray &bytes, QString &error)
{
    // A copy, because QBuffer needs a QByteArray it may point to.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QImage read = readUpright(reader, error);
    return read.isNull() ? QImage() : onWhite(read);
}

QImage readUpright(QImageReader &reader, QString &error)
{
    reader.setAutoTransform(true);
    QImage read = reader.read();
    // On success error is left as the caller passed it.
    if (read.isNull())
        error = reader.errorString();
    return read;
}

QImage onWhite(const QImage &picture)
{
    // Without alpha there is nothing to lay on white, so a plain conversion does.
    if (!picture.hasAlphaChannel())
        return picture.convertToFormat(QImage::Format_RGB32);
    QImage flat(picture.size(), QImage::Format_RGB32);
    // A new QImage has the default resolution, so the source's is copied to keep the promised
    // resolution.
    flat.setDotsPerMeterX(picture.dotsPerMeterX());
    flat.setDotsPerMeterY(picture.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    // Painting onto the white fill blends each pixel by its alpha.
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

QString knownFormatOf(std::string_view head)
{
    const auto begins = [head](std::string_view signature) {
        return head.substr(0, signature.size()) == signature;
    };
    using namespace std::string_view_literals;
    if (begins("\xFF\x0A"sv) || begins("\0\0\0\x0CJXL \r\n\x87\n"sv))
        return QStringLiteral("JPEG XL");
    if (begins("\0\0\0\x0CjP  \r\n\x87\n"sv) || begins("\xFF\x4F\xFF\x51"sv))
        return QStringLiteral("JPEG 2000");
    if (begins("8BPS"sv))
        return QStringLiteral("PSD");
    if (begins("%PDF-"sv))
        return QStringLiteral("PDF");
    // An ISO base media file: its first box, "ftyp", lists the brands the
    // file keeps to: the major brand, a version, then the compatible ones.
    if (head.size() < 16 || head.substr(4, 4) != "ftyp"sv)
        return QString();
    const std::size_t boxSize = (std::size_t(std::uint8_t(head[0])) << 24)
        | (std::size_t(std::uint8_t(head[1])) << 16) | (std::size_t(std::uint8_t(head[2])) << 8)
        | std::size_t(std::uint8_t(head[3]));
    // The box's own size bounds the brand list: a size of 24 checks the brands at 8, 16 and 20. A
    // size below 16 still checks the major brand at 8, and a head shorter than the box stops
    // early.
    const std::size_t end = std::min(head.size(), boxSize < 16 ? std::size_t(16) : boxSize);
    bool avif = false;
    bool heic = false;
    bool heif = false;
    for (std::size_t at = 8; at + 4 <= end; at += 4) {
        // Offset 12 holds the version, not a brand.
        if (at == 12)
            continue;
        const std::string_view brand = head.substr(at, 4);
        avif = avif || brand == "avif"sv || brand == "avis"sv;
        heic = heic || brand == "heic"sv || brand == "heix"sv || brand == "heim"sv || brand == "heis"sv
            || brand == "hevc"sv || brand == "hevx"sv || brand == "hevm"sv || brand == "hevs"sv;
        heif = heif || brand == "mif1"sv || brand == "msf1"sv || brand == "miaf"sv;
    }
    // AVIF is chosen first when brands of several families appear, then HEIC, then HEIF.
    if (avif)
        return QStringLiteral("AVIF");
    if (heic)
        return QStringLiteral("HEIC");
    if (heif)
        return QStringLiteral("HEIF");
    return QString();
}

QByteArray bitmap24File(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // The writer is given a picture without alpha.
    writer.write(picture.convertToFormat(QImage::Format_RGB32));
    return bytes;
}

QString formatExtension(const QString &format)
{
    const QString lower = format.toLower();
    // "JPEG" gives "jpg", "PNG" gives "png", "WEBP" gives "webp".
    return lower == QLatin1String("jpeg") ? QStringLiteral("jpg") : lower;
}

} // namespace prep
