#pragma once

// Conversions between the program's code page 932 texts and Qt's strings.

#include <QString>

#include <string>
#include <string_view>

namespace toolkit {

// The Unicode text of code page 932 bytes (Windows-31J: 0x5C is the backslash,
// 0x81 0x60 is U+FF5E). Bytes that form no character, a lead byte at the very
// end included, become U+FFFD.
QString fromCp932(std::string_view bytes);

// The code page 932 bytes of a text. A character code page 932 lacks becomes
// the bytes 0xFC 0xFC, as the codec writes it.
std::string toCp932(QStringView text);

} // namespace toolkit
