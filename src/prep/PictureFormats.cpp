#include "prep/PictureFormats.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace prep {

namespace {

const QString BitmapExtension = QStringLiteral("bmp");

} // namespace

QString readableFormat(std::string_view bytes)
{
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
    const QString base = bitmap.fileName().chopped(BitmapExtension.size() + 1);
    const QString prefix = base + QLatin1Char('.');
    QStringList found;
    const QDir folder = bitmap.dir();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!entry.startsWith(prefix))
            continue;
        const QString extension = entry.mid(prefix.size());
        if (extension.isEmpty() || extension.contains(QLatin1Char('.')) || extension == BitmapExtension)
            continue;
        const QString path = bitmap.path() + QLatin1Char('/') + entry;
        if (QImageReader(path).canRead())
            found.append(path);
    }
    return found;
}

QImage readUprightOnWhite(const QByteArray &bytes, QString &error)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage read = reader.read();
    if (read.isNull()) {
        error = reader.errorString();
        return QImage();
    }
    if (!read.hasAlphaChannel())
        return read.convertToFormat(QImage::Format_RGB32);
    QImage flat(read.size(), QImage::Format_RGB32);
    flat.setDotsPerMeterX(read.dotsPerMeterX());
    flat.setDotsPerMeterY(read.dotsPerMeterY());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, read);
    painter.end();
    return flat;
}

QByteArray bitmap24File(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    writer.write(picture.convertToFormat(QImage::Format_RGB32));
    return bytes;
}

QString formatExtension(const QString &format)
{
    const QString lower = format.toLower();
    return lower == QLatin1String("jpeg") ? QStringLiteral("jpg") : lower;
}

} // namespace prep
