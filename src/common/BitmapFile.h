#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// Where the rows of an uncompressed 24-bit bitmap lie in its file, for
// decoding them without a general decoder.
struct Bitmap24Layout {
    int width = 0;
    int height = 0;              // rows, whichever way they are stored
    bool topDown = false;        // the first stored row is the top one
    std::size_t pixelsAt = 0;    // offset of the first stored row in the file
    std::size_t rowBytes = 0;    // a stored row: 3 bytes a pixel, padded to 4
    std::int32_t dotsPerMeterX = 0;
    std::int32_t dotsPerMeterY = 0;
};

// Takes a picture file's whole content. Gives the layout of its rows when it
// is a bitmap with the 40-byte info header, one plane, 24 bits per pixel and
// no compression, whose width and height are within checkBitmapStart's limits,
// whose pixel data begin at or after the end of that header and hold every
// stored row whole, padding included; nothing for any other content. Raises
// nothing; never reads outside fileBytes.
std::optional<Bitmap24Layout> findBitmap24Layout(std::string_view fileBytes);

// Takes a stored row of a 24-bit bitmap (blue, green, red for each pixel) and
// its pixel count. Writes each pixel to out as 0xffRRGGBB, the layout of a
// 32-bit picture without alpha. Reads 3 * width bytes of row, writes width
// values to out.
void convertBitmap24Row(const unsigned char *row, int width, std::uint32_t *out);

} // namespace common
