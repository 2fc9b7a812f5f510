#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// Splits one catalogue line into its fields by the line format's rules:
// blanks (0x01..0x20) and commas separate unquoted fields, blanks around a
// comma vanish, "..." quotes a field with "" standing for one double quote,
// and the scan ends at the end of the line or at its first 0x00 byte.
// Double-byte characters are stepped over whole; a lead byte as the last byte
// of the scan is a character of its own. A quoted field without its closing
// quote loses its last byte.
// Takes the line without its line end and the list to fill; replaces the
// list's content with the fields in order (none for an empty or blank line).
// Runs in time linear in the line's length. Raises only std::bad_alloc.
void splitLine(std::string_view line, std::vector<std::string> &fields);

// A field's text within its line: where it starts and how many bytes it has.
struct FieldSpan {
    std::size_t start;
    std::size_t length;
};

// Splits a line as splitLine does, in place: takes the line's bytes, which
// it may rewrite, their number and the list to fill; replaces the list's
// content with each field's place in the rewritten line. Only a quoted field
// with doubled quotes is rewritten, shorter, from its own first byte on; the
// line's bytes outside the fields are unspecified afterwards.
// Runs in time linear in the line's length. Raises only std::bad_alloc.
void splitLineInPlace(char *line, std::size_t length, std::vector<FieldSpan> &fields);

// As above, for a line inside a larger buffer: takes also how many bytes from
// the line's start may be read (at least its length). The bytes after the
// line are read only to search several at a time, never written, and do not
// change the fields.
void splitLineInPlace(char *line, std::size_t length, std::size_t readable, std::vector<FieldSpan> &fields);

// For a line with no two double quotes side by side, which splitting never
// rewrites, so that its fields are all pieces of it, as splitLine splits it;
// each scans the line once from its start. Raise nothing.
// Gives the text of field k (empty past its last field): the scan stops
// there.
std::string_view undoubledLineField(std::string_view line, std::size_t k);
// Gives the number of its fields.
std::size_t undoubledLineFieldCount(std::string_view line);
// Takes a list; fills its places from 0 on with the line's fields, as many as
// the line has and the list holds, and gives the number filled. The places
// after them are left as they are.
std::size_t undoubledLineFields(std::string_view line, std::span<std::string_view> fields);

// Takes a line and a count; gives true when the line's bytes show at once
// that it has at most that many fields (false tells nothing). A field after
// the first starts only after a blank, a comma or a double quote, so a line
// with fewer such bytes than the count has no more fields. Takes also how
// many bytes from the line's start may be read (at least its length); those
// after the line are read only to look at 16 bytes at a time.
bool showsAtMostFields(std::string_view line, std::size_t count, std::size_t readable);

} // namespace catalogue
