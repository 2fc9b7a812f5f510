#pragma once

// The rules for the names of kinds and items: what the data folder check
// reports, and what a name typed for a kind or an item must follow.

#include "prep/Problem.h"

#include <QString>

#include <optional>
#include <string_view>

namespace prep {

// Why a name cannot be used.
enum class NameFault {
    Empty,    // no characters (an item: nothing after its last "\")
    DotName,  // "." or ".." (an item: after its last "\")
    NotCp932, // bytes or characters outside code page 932
    Blank,    // a byte 0x00..0x20, which the catalogue line format splits at
    Comma,
    DoubleQuote,
    Slash,            // "/": a folder separator of the data folder's paths
    FolderSeparator,  // a kind with "/" or "\": it names one file and one folder
    LeavesDataFolder, // the picture or catalogue path would lie outside 買う物
    TooLong,          // longer than a file name or a catalogue path may be
};

// Takes bytes; gives true when every byte is part of a character of code
// page 932 (toolkit::fromCp932 gives no U+FFFD for them). Raises only
// std::bad_alloc.
bool isCp932Text(std::string_view bytes);

// Takes a kind (code page 932, assumed sound) and an item name (code page
// 932); gives why the name cannot be the item's, or nothing when it can.
// An item name is not empty, holds no blank, comma, double quote or "/", and
// holds a "\" only as the path of a picture shared from another folder
// inside 買う物 (..\くだもの\りんご); the step after its last "\" is neither
// empty, "." nor "..", and the picture's file name is at most 255 bytes on
// the host. Raises only std::bad_alloc.
std::optional<NameFault> itemNameFault(std::string_view cp932Kind, std::string_view cp932Name);

// As above for a name as typed: NotCp932 when code page 932 cannot hold it.
std::optional<NameFault> itemNameFault(std::string_view cp932Kind, const QString &name);

// Takes a kind (code page 932); gives why it cannot be a kind, or nothing
// when it can. A kind is not empty, "." or "..", holds no "/" or "\", its
// catalogue path 買う物\<kind>.csv is at most common::MaxPathBytes bytes (a
// longer one would be cut) and its catalogue's file name at most 255 bytes
// on the host. Blanks are allowed: the kinds file keeps them. Raises only
// std::bad_alloc.
std::optional<NameFault> kindNameFault(std::string_view cp932Kind);

// As above for a kind as typed: NotCp932 when code page 932 cannot hold it.
std::optional<NameFault> kindNameFault(const QString &kind);

// Gives the reason a fault stands for, as a clause for a message.
// Raises only std::bad_alloc.
QString nameFaultText(NameFault fault, Language language);

} // namespace prep
