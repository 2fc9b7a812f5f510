#include "common/BitmapFile.h"

#include "common/Failure.h"
#include "common/Messages.h"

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
    std::string message = messages::CannotOpenStart;
    message += cp932Path;
    message += messages::CannotOpenEnd;
    return message;
}

std::string streamReadErrorMessage()
{
    return messages::StreamReadError;
}

std::string invalidBitmapMessage()
{
    return messages::InvalidBitmap;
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
