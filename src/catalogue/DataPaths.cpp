/*
 * Builds the data folder's relative paths, joined with backslashes, and checks a path byte by byte
 * for components that could reach outside that folder. The three builders only append to the
 * folder name. leavesDataFolder first checks the folder prefix, then walks the components after
 * it. It steps over double-byte characters, so a trail byte that equals a backslash is not taken
 * as a separator.
 */
#include "catalogue/DataPaths.h"

#include "catalogue/Cp932Text.h"

namespace catalogue {

namespace {

constexpr std::string_view DataFolder = "\x94\x83\x82\xa4\x95\xa8"; /* 買う物 */
constexpr std::string_view KindsFileName =
    "\x94\x83\x82\xa4\x95\xa8\x82\xcc\x8e\xed\x97\xde" /* 買う物の種類 */ ".txt";

// ASCII only, so no byte of 0x80 or above counts as a drive letter.
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isHarmfulComponent(std::string_view component)
{
    // Catches components such as "C:" or "c:foo"; ".", "..." and empty components pass.
    return component == ".." || (component.size() >= 2 && isAsciiLetter(component[0]) && component[1] == ':');
}

} // namespace

std::string kindsFilePath()
{
    std::string path(DataFolder);
    path += '\\';
    path += KindsFileName;
    return path;
}

std::string cataloguePath(std::string_view kind)
{
    std::string path(DataFolder);
    path += '\\';
    path += kind;
    path += ".csv";
    // The cut comes after ".csv" is appended, so a long enough kind loses the extension too.
    if (path.size() > MaxPathBytes)
        path.resize(MaxPathBytes);
    return path;
}

std::string picturePath(std::string_view kind, std::string_view itemName)
{
    std::string path(DataFolder);
    path += '\\';
    path += kind;
    path += '\\';
    path += itemName;
    path += ".bmp";
    return path;
}

bool leavesDataFolder(std::string_view path) noexcept
{
    if (path.find('\0') != std::string_view::npos)
        return true;
    // There must be at least one byte after the folder name, and it must be a backslash; the
    // folder name alone, or followed by a slash, gives true.
    if (path.size() <= DataFolder.size() || path.substr(0, DataFolder.size()) != DataFolder
        || path[DataFolder.size()] != '\\')
        return true;
    // A slash is a separator wherever it stands: it is never the second byte
    // of a well-formed character, and the host's decoding keeps a slash after
    // a stray lead byte as a slash.
    std::size_t start = DataFolder.size() + 1;
    std::size_t pos = start;
    while (true) {
        const bool atEnd = pos >= path.size();
        if (atEnd || path[pos] == '\\' || path[pos] == '/') {
            // An empty component, from a doubled separator or a trailing one, is not harmful and
            // so passes.
            if (isHarmfulComponent(path.substr(start, pos - start)))
                return true;
            if (atEnd)
                return false;
            start = ++pos;
        } else if (isLeadByte(static_cast<unsigned char>(path[pos])) && pos + 1 < path.size()
                   && path[pos + 1] != '/') {
            // A lead byte followed by any byte but a slash takes both bytes, so a trail byte equal
            // to a backslash is no separator; a lead byte that is last, or stands before a slash,
            // is taken alone.
            pos += 2;
        } else {
            ++pos;
        }
    }
}

} // namespace catalogue
