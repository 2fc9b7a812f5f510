#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace catalogue {

// Longest file path the program opens, in bytes; a longer catalogue path
// is cut to this many bytes.
constexpr std::size_t MaxPathBytes = 259;

// Gives the path of the kinds file, 買う物\買う物の種類.txt, code page 932.
// Raises nothing but std::bad_alloc.
std::string kindsFilePath();

// Takes a kind (code page 932, used byte for byte); gives 買う物\<kind>.csv,
// cut to its first MaxPathBytes bytes when longer. Raises only std::bad_alloc.
std::string cataloguePath(std::string_view kind);

// Takes a kind and an item name (code page 932, byte for byte); gives
// 買う物\<kind>\<item name>.bmp, never cut. Raises only std::bad_alloc.
std::string picturePath(std::string_view kind, std::string_view itemName);

// Takes a code page 932 path; gives true when the path, judged by its text
// alone, could name a file outside the data folder: it does not begin with
// 買う物\, holds a 0x00 byte, or one of its components after the data folder
// is "..", or begins with a drive letter and a colon. Components are
// separated by backslashes (except the second byte of a double-byte
// character) and by slashes. Empty components are harmless: the host reads
// a doubled separator as one. Raises nothing.
bool leavesDataFolder(std::string_view path) noexcept;

} // namespace catalogue
