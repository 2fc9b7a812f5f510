#pragma once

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

} // namespace catalogue
