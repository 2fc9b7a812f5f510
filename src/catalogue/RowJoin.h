#pragma once

#include <span>
#include <string>
#include <string_view>

namespace catalogue {

// Joins texts into one catalogue line, without a line end, by the line
// format's rules: a text holding a blank (0x01..0x20), a double quote or a
// comma is written in double quotes with each of its double quotes doubled;
// any other text is written unchanged. The search for those bytes steps over
// double-byte characters and stops at a 0x00 byte, so a text with a 0x00
// before any of them is written whole and unchanged. The written texts are
// separated by single commas; an empty text is written as nothing.
// Takes the texts in column order; gives the line. Raises only std::bad_alloc.
std::string joinRow(std::span<const std::string_view> texts);
std::string joinRow(std::span<const std::string> texts);

} // namespace catalogue
