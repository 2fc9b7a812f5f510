#pragma once

#include "toolkit/BaseFolder.h"

#include <QImage>

#include <string_view>

namespace toolkit {

// Loads a Windows bitmap by its code page 932 path of the data folder,
// opened as HostFile::openForReading opens it relative to the folder that
// holds the data folder (the current directory unless given). An empty file
// is a picture of 0 x 0 pixels. Raises EFOpenError ("ファイル %s は開けません"
// with the path) when the file cannot be opened or read, or when its path
// would leave the data folder; EReadError when it is shorter than a bitmap's
// file header; EInvalidGraphic when it is no bitmap or none that can be
// decoded within sane memory.
QImage loadPicture(std::string_view cp932Path, const BaseFolder &base = BaseFolder());

// Decodes a picture file's whole content as loadPicture does after reading
// it. Takes the bytes; gives a picture that owns its pixels (a null picture
// of 0 x 0 pixels for no bytes). Raises EReadError for a content shorter than
// a bitmap's file header; EInvalidGraphic when it is no bitmap or none that
// can be decoded within sane memory.
QImage decodePicture(std::string_view fileBytes);

} // namespace toolkit
