#pragma once

// A catalogue file as its lines, each with the bytes around it, so that it
// can be written back with only the lines that were edited changed.

#include <string>
#include <string_view>
#include <vector>

namespace prep {

// One item line of a catalogue, as the catalogue load reads it.
struct CatalogueLine {
    // The bytes 0x00..0x20 the load passes over before the line: blank lines
    // and blanks at the line's start.
    std::string lead;
    // The line itself, up to its carriage return or the end of the data.
    std::string text;
    // Its line end: "\r", "\r\n", or empty for a last line without one.
    std::string end;
};

struct CatalogueText {
    std::vector<CatalogueLine> lines;
    // What follows the last line: the bytes 0x00..0x20 after it, and from
    // the first byte 0x1A on everything, which the load does not read.
    std::string tail;
};

// Takes a catalogue file's bytes; gives its lines as the catalogue load
// (catalogue::loadCatalogueLines) finds them, one per item row, in order.
// catalogueBytes gives the same bytes back. Raises only std::bad_alloc.
CatalogueText splitCatalogue(std::string_view bytes);

// Takes lines and a tail; gives the file's bytes: each line's lead, text and
// end, then the tail. A line without an end that is followed by another line
// ends in CR LF. Raises only std::bad_alloc.
std::string catalogueBytes(const CatalogueText &text);

// Takes a catalogue file's bytes; gives true when a line feed that follows
// no carriage return lies before the end of the data (the first 0x1A), so
// that the load reads the lines it ends as one. Raises nothing.
bool holdsLineFeedsAlone(std::string_view bytes) noexcept;

// Takes a catalogue file's bytes; gives them with a carriage return put
// before every line feed that follows none, no other byte changed. Raises
// only std::bad_alloc.
std::string withCrLfLineEnds(std::string_view bytes);

} // namespace prep
