/*
 * Builds the data folder's code page 932 paths for the kinds file, the catalogues and the
 * pictures, and resolves a path by its text alone to one inside the data folder. The builders join
 * their pieces byte for byte. resolveDataPath walks the steps after the folder name and steps over
 * double-byte characters, so a second byte of 0x5C is never taken as a separator.
 */
#include "common/DataPaths.h"

#include "common/Cp932Text.h"
#include "common/Messages.h"

#include <vector>

namespace common {

namespace {

constexpr std::string_view DataFolder = messages::DataFolder;
constexpr std::string_view KindsFileName = messages::KindsFileName;

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isDriveStep(std::string_view step)
{
    return step.size() >= 2 && isAsciiLetter(step[0]) && step[1] == ':';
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

std::optional<std::string> resolveDataPath(std::string_view path)
{
    if (path.find('\0') != std::string_view::npos)
        return std::nullopt;
    // The path must go on past the folder name with a backslash: the folder name alone, or the
    // folder name followed by another byte before the first separator, gives nothing.
    if (path.size() <= DataFolder.size() || path.substr(0, DataFolder.size()) != DataFolder
        || path[DataFolder.size()] != '\\')
        return std::nullopt;
    // Each kept step together with the separator after it: a step that ends
    // in a lone lead byte was followed by a slash, and a backslash there
    // would join it with the next step into one character.
    std::vector<std::string_view> kept;
    std::size_t start = DataFolder.size() + 1;
    std::size_t pos = start;
    while (true) {
        const bool atEnd = pos >= path.size();
        if (atEnd || path[pos] == '\\' || path[pos] == '/') {
            const std::string_view step = path.substr(start, pos - start);
            if (isDriveStep(step))
                return std::nullopt;
            if (step == "..") {
                // A ".." with nothing kept would climb above the data folder, so it gives nothing
                // instead of being dropped.
                if (kept.empty())
                    return std::nullopt;
                kept.pop_back();
            } else if (!step.empty() && step != ".") {
                // The kept view runs one byte past the step to take its separator, except for the
                // last step, which has none. For example "買う物\a/b" keeps "a/" and "b" and resolves
                // to 買う物\a/b.
                kept.push_back(path.substr(start, pos - start + (atEnd ? 0 : 1)));
            }
            if (atEnd)
                break;
            start = ++pos;
        } else if (isLeadByte(static_cast<unsigned char>(path[pos])) && pos + 1 < path.size()
                   && isTrailByte(static_cast<unsigned char>(path[pos + 1]))) {
            // A lead byte followed by a trail byte is one character, so its second byte, even
            // 0x5C, is not read as a separator.
            pos += 2;
        } else {
            ++pos;
        }
    }
    // A path whose steps all drop or cancel out, such as "買う物\." or "買う物\a\..", names the folder
    // itself and gives nothing.
    if (kept.empty())
        return std::nullopt;
    std::string resolved(DataFolder);
    resolved += '\\';
    for (const std::string_view step : kept)
        resolved += step;
    return resolved;
}

} // namespace common
