/*
 * Checks the headers of bitmap file bytes held in memory, converts 24-bit pixel rows to 32-bit
 * values, and builds the messages its failures carry. checkBitmapStart only tells an empty input
 * from a bitmap whose headers pass its size and bounds limits, and raises for anything else.
 * findBitmap24Layout accepts only uncompressed single-plane 24-bit files with a 40-byte info
 * header and gives where their rows start and how wide they are. convertBitmap24Row is then called
 * on each row of that layout.
 */
#include "common/BitmapFile.h"

#include "common/Failure.h"
#include "common/Messages.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace common {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t PixelOffsetAt = 10;   // bfOffBits within the file header
constexpr std::size_t CoreHeaderSize = 12;  // OS/2 1.x header: 16-bit sizes
constexpr std::size_t InfoHeaderSize = 40;  // BITMAPINFOHEADER
// Each side is limited to this many pixels, and the pixels at 4 bytes each to MaxPixelBytes;
// checkBitmapStart and findBitmap24Layout both apply these limits.
constexpr std::int64_t MaxSide = 32768;
constexpr std::int64_t MaxPixelBytes = std::int64_t(256) * 1024 * 1024;

// Reads little-endian; the caller must make sure the bytes at at and at + 1 exist.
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
    // A non-empty input shorter than the file header is raised as a read error, not as an invalid
    // bitmap.
    if (fileBytes.size() < FileHeaderSize)
        throw EReadError(streamReadErrorMessage());
    if (fileBytes[0] != 'B' || fileBytes[1] != 'M')
        refuse();

    const std::size_t size = fileBytes.size();
    const std::uint32_t pixelOffset = readU32(fileBytes, PixelOffsetAt);

    // The 4-byte size field of the info header must follow the 14-byte file header.
    if (size < FileHeaderSize + 4)
        refuse();
    const std::uint32_t infoSize = readU32(fileBytes, FileHeaderSize);
    // Written as a subtraction so that it cannot overflow; size is at least 18 here.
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
    // Each side is at most 32768, so the product fits in 64 bits; 8192 × 8192 × 4 is exactly 256
    // MiB and passes.
    if (width * rows * 4 > MaxPixelBytes)
        refuse();
    if (pixelOffset > size)
        refuse();
    return BitmapStart::Bitmap;
}

std::optional<Bitmap24Layout> findBitmap24Layout(std::string_view fileBytes)
{
    constexpr std::size_t HeadersEnd = FileHeaderSize + InfoHeaderSize;
    if (fileBytes.size() < HeadersEnd || fileBytes[0] != 'B' || fileBytes[1] != 'M')
        return std::nullopt;
    constexpr std::size_t Info = FileHeaderSize;
    const std::uint32_t infoSize = readU32(fileBytes, Info);
    const std::uint32_t planes = readU16(fileBytes, Info + 12);
    const std::uint32_t bitsPerPixel = readU16(fileBytes, Info + 14);
    const std::uint32_t compression = readU32(fileBytes, Info + 16);
    if (infoSize != InfoHeaderSize || planes != 1 || bitsPerPixel != 24 || compression != 0)
        return std::nullopt;

    const std::int64_t width = std::int32_t(readU32(fileBytes, Info + 4));
    const std::int64_t height = std::int32_t(readU32(fileBytes, Info + 8));
    const std::int64_t rows = height < 0 ? -height : height;
    if (width <= 0 || rows == 0 || width > MaxSide || rows > MaxSide || width * rows * 4 > MaxPixelBytes)
        return std::nullopt;

    const std::uint64_t pixelsAt = readU32(fileBytes, PixelOffsetAt);
    // Each row is padded to a multiple of 4 bytes: width 5 gives 15 bytes, and (15 + 3) / 4 * 4 =
    // 16.
    const std::uint64_t rowBytes = (std::uint64_t(width) * 3 + 3) / 4 * 4;
    // Dividing the bytes after the pixel offset by the row size checks that every row lies inside
    // the input without a multiplication that could overflow; rowBytes is at least 4 because width
    // is positive.
    if (pixelsAt < HeadersEnd || pixelsAt > fileBytes.size()
        || (fileBytes.size() - pixelsAt) / rowBytes < std::uint64_t(rows))
        return std::nullopt;

    Bitmap24Layout layout;
    layout.width = int(width);
    // The stored height is the row count and is always positive; topDown keeps the sign.
    layout.height = int(rows);
    layout.topDown = height < 0;
    layout.pixelsAt = std::size_t(pixelsAt);
    layout.rowBytes = std::size_t(rowBytes);
    layout.dotsPerMeterX = std::int32_t(readU32(fileBytes, Info + 24));
    layout.dotsPerMeterY = std::int32_t(readU32(fileBytes, Info + 28));
    return layout;
}

// Takes a row of at least 3 × width bytes and writes width values with alpha 0xff, red in bits
// 16..23, green in bits 8..15 and blue in bits 0..7.
void convertBitmap24Row(const unsigned char *row, int width, std::uint32_t *out)
{
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Four bytes at a time: blue, green, red and the next pixel's blue,
        // which the alpha byte covers. The last pixel is read by bytes, as
        // the row may end right after it.
        for (; x + 1 < width; ++x, row += 3) {
            std::uint32_t pixel;
            std::memcpy(&pixel, row, sizeof pixel);
            out[x] = pixel | 0xff000000u;
        }
    }
    for (; x < width; ++x, row += 3)
        out[x] = 0xff000000u | std::uint32_t(row[2]) << 16 | std::uint32_t(row[1]) << 8 | row[0];
}

} // namespace common
