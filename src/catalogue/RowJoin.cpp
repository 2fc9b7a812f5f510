/*
 * Builds one catalogue line from column texts. joinTexts sizes the line for the case where nothing
 * is quoted, then writes each text after a comma, either as is or through appendQuoted when
 * needsQuotes finds a blank, comma or double quote before any 0x00 byte.
 */
#include "catalogue/RowJoin.h"

#include "common/Cp932Text.h"

#include <string_view>

namespace catalogue {

namespace {

// A lead byte that is the text's last byte counts as a one-byte character, so stepping by this
// length never runs past the end.
std::size_t characterLength(std::string_view text, std::size_t pos)
{
    return common::isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

bool needsQuotes(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size(); pos += characterLength(text, pos)) {
        const auto b = static_cast<unsigned char>(text[pos]);
        if (b == 0x00)
            return false;
        if (common::isBlank(b) || b == '"' || b == ',')
            return true;
    }
    return false;
}

void appendQuoted(std::string &line, std::string_view text)
{
    line += '"';
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = characterLength(text, pos);
        // Only a one-byte character is checked, so a trailing byte of a double-byte character is
        // copied without being doubled.
        if (length == 1 && text[pos] == '"')
            line += '"';
        line.append(text.substr(pos, length));
        pos += length;
    }
    line += '"';
}

template <typename Text>
std::string joinTexts(std::span<const Text> texts)
{
    // The line's length when no text needs quotes.
    std::size_t length = texts.empty() ? 0 : texts.size() - 1;
    for (const Text &text : texts)
        length += text.size();
    std::string line;
    line.reserve(length);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            line += ',';
        if (needsQuotes(texts[i]))
            appendQuoted(line, texts[i]);
        else
            line += texts[i];
    }
    return line;
}

} // namespace

std::string joinRow(std::span<const std::string_view> texts) { return joinTexts(texts); }

std::string joinRow(std::span<const std::string> texts) { return joinTexts(texts); }

} // namespace catalogue
