/*
 * Splits the kinds file's text into lines, as views into the text or as copied strings; the string
 * form copies the views.
 */
#include "catalogue/KindList.h"

#include <algorithm>

namespace catalogue {

std::vector<std::string> splitKindLines(std::string_view text)
{
    const std::vector<std::string_view> lines = kindLineViews(text);
    return std::vector<std::string>(lines.begin(), lines.end());
}

std::vector<std::string_view> kindLineViews(std::string_view text)
{
    // With no 0x00 byte, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // When no end is left, npos is clamped to the size, so the last line runs to the text's
        // end.
        const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        lines.emplace_back(text.substr(pos, end - pos));
        if (end == text.size())
            break;
        pos = end + 1;
        // Only CR followed by LF is one end; a lone LF after an earlier LF starts an empty line.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

} // namespace catalogue
