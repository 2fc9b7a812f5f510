#pragma once

// Where the rows of a catalogue stand in its file, as an editor numbers the
// lines, for reporting a row by its line.

#include <string_view>
#include <vector>

namespace prep {

struct RowLines {
    // The line the row begins on, from 1, counting each carriage return,
    // carriage return with line feed, and line feed alone as one line end.
    int line = 0;
    // How many of those lines with a character above 0x20 the row takes in:
    // more than 1 when line feeds alone, which the load reads as ordinary
    // bytes, join lines into the row.
    int joinedLines = 0;
};

// Takes a catalogue file's bytes; gives one entry per row the catalogue load
// (catalogue::loadCatalogueLines) makes of them, in order: the data end at
// the first byte 0x1A, bytes 0x00..0x20 before a row are passed over, and a
// row runs to the next carriage return. Raises only std::bad_alloc.
std::vector<RowLines> catalogueRowLines(std::string_view bytes);

} // namespace prep
