#pragma once

#include <string_view>

namespace generation {

inline constexpr int CountMin = 1;
inline constexpr int CountMax = 5;

// The raw number of a count field's text: leading blanks, an optional "+" or
// "-", then decimal digits only, within the signed 32-bit range. Any other text
// (empty, a lone sign, a decimal separator, trailing characters) reads as 1.
int rawCountNumber(std::string_view text);

// A number limited to 1 to 5.
int limitCount(int number);

} // namespace generation
