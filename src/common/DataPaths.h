#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace common {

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

// Takes a code page 932 path; gives the path to open for it, resolved by
// its text alone, or nothing when it would name no file inside the data
// folder. The path must begin with 買う物\ and hold no 0x00 byte. Its steps
// after the data folder are separated by backslashes (not the second byte of
// a double-byte character) and by slashes. Empty steps and "." are dropped,
// ".." removes the step kept before it; a ".." with no step left to remove,
// a step that begins with a drive letter and a colon, or no step left at
// all gives nothing. The resolved path is 買う物\ followed by the kept steps,
// each with the separator that followed it in the path. Links are not
// followed: the host still resolves them when the path is opened.
// Raises only std::bad_alloc.
std::optional<std::string> resolveDataPath(std::string_view path);

} // namespace common
