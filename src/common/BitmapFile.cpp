#include "common/BitmapFile.h"

#include "common/Failure.h"

#include <cstddef>
#include <cstdint>

namespace common {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t PixelOffsetAt = 10;   // bfOffBits within the file header
constexpr std::size_t CoreHeaderSize = 12;  // OS/2 1.x header: 16-bit sizes
constexpr std::int64_t MaxSide = 32768;
constexpr std::int64_t MaxPixelBytes = std::int64_t(256) * 1024 * 1024;

std::uint32_t readU16(std::string_view bytes, std::size_t at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8;
}

std::uint32_t readU32(std::string_view bytes, std::size_t at)
{
    return readU16(bytes, at) | readU16(bytes, at + 2) << 16;
}

bool isKnownInfoHeaderSize(std::uint32_t size)
{
    switch (size) {
    case 12:  // BITMAPCOREHEADER
    case 40:  // BITMAPINFOHEADER
    case 52:  // with RGB masks
    case 56:  // with RGBA masks
    case 108: // BITMAPV4HEADER
    case 124: // BITMAPV5HEADER
        return true;
    default:
        return false;
    }
}

[[noreturn]] void refuse() { throw EInvalidGraphic(invalidBitmapMessage()); }

} // namespace

std::string cannotOpenMessage(std::string_view cp932Path)
{
    std::string message = "\x83\x74\x83\x40\x83\x43\x83\x8b "; /* ファイル  */
    message += cp932Path;
    message += " \x82\xcd\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1"; /*  は開けません */
    return message;
}

std::string streamReadErrorMessage()
{
    return "\x83\x58\x83\x67\x83\x8a\x81\x5b\x83\x80\x82\xa9\x82\xe7\x82\xcc"
           "\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x83\x47\x83\x89\x81\x5b"; /* ストリームからの読み込みエラー */
}

std::string invalidBitmapMessage()
{
    return "\x83\x72\x83\x62\x83\x67\x83\x7d\x83\x62\x83\x76\x83\x43\x83\x81"
           "\x81\x5b\x83\x57\x82\xaa\x95\x73\x90\xb3\x82\xc5\x82\xb7"; /* ビットマップイメージが不正です */
}

BitmapStart checkBitmapStart(std::string_view fileBytes)
{
    if (fileBytes.empty())
        return BitmapStart::Empty;
    if (fileBytes.size() < FileHeaderSize)
        throw EReadError(streamReadErrorMessage());
    if (fileBytes[0] != 'B' || fileBytes[1] != 'M')
        refuse();

    const std::size_t size = fileBytes.size();
    const std::uint32_t pixelOffset = readU32(fileBytes, PixelOffsetAt);

    if (size < FileHeaderSize + 4)
        refuse();
    const std::uint32_t infoSize = readU32(fileBytes, FileHeaderSize);
    if (!isKnownInfoHeaderSize(infoSize) || size - FileHeaderSize < infoSize)
        refuse();

    std::int64_t width = 0;
    std::int64_t height = 0;
    if (infoSize == CoreHeaderSize) {
        width = readU16(fileBytes, FileHeaderSize + 4);
        height = readU16(fileBytes, FileHeaderSize + 6);
    } else {
        width = std::int32_t(readU32(fileBytes, FileHeaderSize + 4));
        height = std::int32_t(readU32(fileBytes, FileHeaderSize + 8));
    }
    const std::int64_t rows = height < 0 ? -height : height; // negative: stored top-down
    if (width <= 0 || rows == 0 || width > MaxSide || rows > MaxSide)
        refuse();
    if (width * rows * 4 > MaxPixelBytes)
        refuse();
    if (pixelOffset > size)
        refuse();
    return BitmapStart::Bitmap;
}

} // namespace common
