/*
 * Walks the bytes the way the catalogue load splits them into rows. It counts line ends so that
 * each row gets the line it starts on and how many lines with visible characters a lone line feed
 * joined into it.
 */
#include "prep/CatalogueRows.h"

#include <cstddef>

namespace prep {

std::vector<RowLines> catalogueRowLines(std::string_view bytes)
{
    const std::string_view text = bytes.substr(0, bytes.find('\x1A'));
    std::vector<RowLines> rows;
    int line = 1;
    std::size_t pos = 0;
    while (true) {
        // A CR LF counts as one line end, because the LF is skipped together with the CR.
        while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 0x20) {
            if (text[pos] == '\r') {
                ++line;
                if (pos + 1 < text.size() && text[pos + 1] == '\n')
                    ++pos;
            } else if (text[pos] == '\n') {
                ++line;
            }
            ++pos;
        }
        if (pos >= text.size())
            break;
        RowLines row{line, 0};
        bool characters = false;
        for (; pos < text.size() && text[pos] != '\r'; ++pos) {
            if (text[pos] == '\n') {
                // A lone LF ends a line inside the row, and that line counts only if it held a
                // character above 0x20.
                row.joinedLines += characters ? 1 : 0;
                characters = false;
                ++line;
            } else if (static_cast<unsigned char>(text[pos]) > 0x20) {
                characters = true;
            }
        }
        row.joinedLines += characters ? 1 : 0;
        rows.push_back(row);
    }
    return rows;
}

} // namespace prep
