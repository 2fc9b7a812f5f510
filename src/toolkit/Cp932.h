#pragma once

// Conversions between the program's code page 932 texts and Qt's strings,
// as Windows defines code page 932.

#include <QString>

#include <string>
#include <string_view>

namespace toolkit {

// The Unicode text of code page 932 bytes. A single byte 0x00..0x7F is the
// character of the same number (0x5C the backslash, 0x1A, 0x1C and 0x7F
// themselves), 0x80 is U+0080, 0xA0 U+F8F0, 0xA1..0xDF the half-width
// katakana U+FF61..U+FF9F, 0xFD..0xFF U+F8F1..U+F8F3. A lead byte and a trail
// byte are the character of Windows' table (0x81 0x60 is U+FF5E, 0xF0 0x40
// U+E000). Bytes that form no character become U+FFFD: a lead byte at the
// very end, a lead byte before a byte that cannot follow it (which is then
// read on its own), and a pair the table lacks.
// Raises only std::bad_alloc.
QString fromCp932(std::string_view bytes);

// Writes the text fromCp932 gives for the bytes to the characters from out
// on, which has room for bytes.size() of them (no byte gives more than one
// character). Gives the number of characters written.
// Raises only std::bad_alloc.
std::size_t fromCp932Into(std::string_view bytes, char16_t *out);

// The code page 932 bytes of a text: every character fromCp932 gives, except
// U+FFFD, goes back to its bytes; a character with two codes in the table
// (the NEC and IBM extensions) gets the one Windows writes. A character code
// page 932 lacks becomes the bytes 0xFC 0xFC, as the codec writes it; the
// codec drops invisible formatting characters such as U+200B.
// Raises only std::bad_alloc.
std::string toCp932(QStringView text);

} // namespace toolkit
