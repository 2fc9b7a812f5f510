#pragma once

#include <string_view>

namespace common {

inline constexpr int CountMin = 1;
inline constexpr int CountMax = 5;

// The raw number of a count field's text: leading blanks, an optional "+" or
// "-", then decimal digits only, within the signed 32-bit range. Any other text
// (empty, a lone sign, a decimal separator, trailing characters) reads as 1.
// Takes the text as code page 932 bytes; gives the number. Raises nothing.
int rawCountNumber(std::string_view text);

// Takes any number; gives it limited to 1 to 5. Raises nothing.
int limitCount(int number);

// One step of a count field: takes the raw number and the step (+1 or -1);
// gives their sum limited to 1 to 5, without overflow at the ends of the
// 32-bit range. Raises nothing.
int steppedCount(int rawNumber, int step);

} // namespace common
