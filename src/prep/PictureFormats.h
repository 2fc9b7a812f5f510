#pragma once

// Pictures in the formats Qt reads, for finding and converting the pictures
// that are not yet the Windows bitmaps the sheet shows.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <string_view>

class QImageReader;

namespace prep {

// Takes a picture file's bytes; gives the name of the format Qt reads them as
// ("PNG", "JPEG", "GIF", "BMP", ...) when it decodes them whole, else an
// empty text. Raises only std::bad_alloc.
QString readableFormat(std::string_view bytes);

// Takes the path of a bitmap, <folder>/<name>.bmp (relative to the current
// directory or absolute); gives the other files of that folder named
// <name>.<extension>, with one extension other than "bmp", whose content Qt
// can read, as paths of the same form, sorted. Raises only std::bad_alloc.
QStringList picturesNamedLike(const QString &bitmapPath);

// Takes a picture file's bytes; decodes them as Qt reads them, turned upright
// by a photo's orientation tag, with transparency laid on white. Gives a
// picture of 32 bits a pixel without alpha, or a null picture with the
// reader's reason in error. Raises only std::bad_alloc.
QImage readUprightOnWhite(const QByteArray &bytes, QString &error);

// Takes a reader on a picture, set up as the caller wants (a scaled size, for
// one); reads the picture turned upright by a photo's orientation tag. Gives
// it as the reader decodes it, or a null picture with the reader's reason in
// error. Raises only std::bad_alloc.
QImage readUpright(QImageReader &reader, QString &error);

// Takes a picture; gives it with its transparency laid on white: 32 bits a
// pixel without alpha (QImage::Format_RGB32), of the same size and
// resolution. Raises only std::bad_alloc.
QImage onWhite(const QImage &picture);

// Takes the first bytes of a file (32 are enough); gives the usual name of
// the picture format they begin, among formats that Qt may have no reader
// for: "HEIC" and "HEIF" (photos of many phones), "AVIF", "JPEG XL",
// "JPEG 2000", "PSD" (Photoshop), "PDF"; an empty text for any other bytes.
// Raises only std::bad_alloc.
QString knownFormatOf(std::string_view head);

// Takes a picture without alpha; gives the bytes of a Windows bitmap file of
// it with 24 bits a pixel, the 40-byte info header and no compression.
// Raises only std::bad_alloc.
QByteArray bitmap24File(const QImage &picture);

// Takes a format name as readableFormat gives it; gives the usual file name
// extension of that format ("png", "jpg"). Raises only std::bad_alloc.
QString formatExtension(const QString &format);

} // namespace prep
