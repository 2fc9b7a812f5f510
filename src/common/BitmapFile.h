#pragma once

#include <string>
#include <string_view>

namespace common {

// How a picture file's bytes begin, as far as the checks before decoding go.
enum class BitmapStart {
    Empty,  // a file of zero bytes: a picture of 0 x 0 pixels
    Bitmap, // a bitmap header within sane limits: hand the bytes to the decoder
};

// Takes the picture's path as built (code page 932 bytes). Gives the message of
// the EFOpenError for a picture file that cannot be opened:
// "ファイル <path> は開けません". Raises nothing.
std::string cannotOpenMessage(std::string_view cp932Path);

// Gives the message of the EReadError for a file that ends inside its file
// header: "ストリームからの読み込みエラー". Raises nothing.
std::string streamReadErrorMessage();

// Gives the message of the EInvalidGraphic for a file that is no bitmap the
// program can show: "ビットマップイメージが不正です". Raises nothing.
std::string invalidBitmapMessage();

// Takes a picture file's whole content. Gives Empty for zero bytes and Bitmap
// for a bitmap whose headers are whole and within limits. Raises EReadError
// (streamReadErrorMessage) for 1 to 13 bytes; EInvalidGraphic
// (invalidBitmapMessage) when the file does not begin with "BM", when the info
// header is cut short or of an unknown size (known: 12, 40, 52, 56, 108, 124),
// when the width or height is 0, the width negative, the width or |height| over
// 32768 or width * |height| * 4 over 256 MiB, or when the pixel data would
// begin past the end of the file. Never reads outside fileBytes.
BitmapStart checkBitmapStart(std::string_view fileBytes);

} // namespace common
