#pragma once

// Byte classes of code page 932 text. Inline because line splitting asks
// them for every byte of a catalogue.

namespace common {

// Takes a byte; gives true when it is the first byte of a double-byte
// character (0x81..0x9F or 0xE0..0xFC). Raises nothing.
constexpr bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Takes a byte; gives true when it can be the second byte of a double-byte
// character (0x40..0x7E or 0x80..0xFC; 0x5C among them). Raises nothing.
constexpr bool isTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Takes a byte; gives true when it is a blank of the catalogue line format
// (0x01..0x20). 0x00 is no blank: it ends a line's scan. Raises nothing.
constexpr bool isBlank(unsigned char b)
{
    return b >= 0x01 && b <= 0x20;
}

} // namespace common
