/*
 * Splits a catalogue into lines, keeping the passed-over bytes before each line and each line's
 * end, so that joining them back gives the same bytes. splitCatalogue and catalogueBytes work as a
 * pair around an edit of the lines' text. The two other functions find line feeds that follow no
 * carriage return and put one in front of them.
 */
#include "prep/CatalogueText.h"

#include <algorithm>

namespace prep {

namespace {
constexpr char EndOfData = 0x1A;
bool isPassedOver(char c) { return static_cast<unsigned char>(c) <= 0x20; }
} // namespace

CatalogueText splitCatalogue(std::string_view bytes)
{
    CatalogueText text;
    // find gives npos when there is no 0x1A, and min turns that into the whole size.
    const std::size_t dataEnd = std::min(bytes.find(EndOfData), bytes.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = pos;
        while (pos < dataEnd && isPassedOver(bytes[pos]))
            ++pos;
        if (pos >= dataEnd) {
            // The tail takes the blanks from start through the 0x1A and everything after it, so
            // those bytes survive the round trip unchanged.
            text.tail.assign(bytes.substr(start));
            return text;
        }
        CatalogueLine line;
        line.lead.assign(bytes.substr(start, pos - start));
        std::size_t lineEnd = bytes.find('\r', pos);
        // A CR that lies only after the 0x1A belongs to the tail, so the line stops at the data
        // end.
        if (lineEnd == std::string_view::npos || lineEnd > dataEnd)
            lineEnd = dataEnd;
        line.text.assign(bytes.substr(pos, lineEnd - pos));
        pos = lineEnd;
        if (pos < dataEnd && bytes[pos] == '\r') {
            ++pos;
            if (pos < dataEnd && bytes[pos] == '\n')
                ++pos;
            line.end.assign(bytes.substr(lineEnd, pos - lineEnd));
        }
        text.lines.push_back(std::move(line));
    }
}

std::string catalogueBytes(const CatalogueText &text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const CatalogueLine &line = text.lines[i];
        bytes += line.lead;
        bytes += line.text;
        // A line whose end was removed by an edit still gets CR LF unless it is the last line, so
        // two lines never run together.
        if (!line.end.empty())
            bytes += line.end;
        else if (i + 1 < text.lines.size())
            bytes += "\r\n";
    }
    bytes += text.tail;
    return bytes;
}

bool holdsLineFeedsAlone(std::string_view bytes) noexcept
{
    const std::size_t dataEnd = std::min(bytes.find(EndOfData), bytes.size());
    for (std::size_t pos = 0; pos < dataEnd; ++pos) {
        if (bytes[pos] == '\n' && (pos == 0 || bytes[pos - 1] != '\r'))
            return true;
    }
    return false;
}

std::string withCrLfLineEnds(std::string_view bytes)
{
    std::string mended;
    // Reserves room for one added CR per 16 bytes; more line feeds only make the string grow.
    mended.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
        // Unlike holdsLineFeedsAlone, this goes through all the bytes, including those after the
        // 0x1A.
        if (bytes[pos] == '\n' && (pos == 0 || bytes[pos - 1] != '\r'))
            mended += '\r';
        mended += bytes[pos];
    }
    return mended;
}

} // namespace prep
