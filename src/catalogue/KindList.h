#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

// Splits the text of the kinds file into its lines, one kind each, byte for
// byte (blanks kept, an empty line gives an empty kind). A line ends at CR,
// at LF or at CR LF; LF CR is two ends with an empty line between. The last
// line needs no end, and an end at the very end of the text adds no line.
// A 0x00 byte ends the text.
// Takes the whole file's bytes; gives the lines in order (none for an empty
// text). Raises only std::bad_alloc.
std::vector<std::string> splitKindLines(std::string_view text);

// The lines splitKindLines gives, as views into the text (valid while it is).
// Raises only std::bad_alloc.
std::vector<std::string_view> kindLineViews(std::string_view text);

} // namespace catalogue
