#pragma once

#include <string>
#include <string_view>

namespace generation {

// Takes the kind (code page 932 bytes, possibly empty) and the count range.
// Gives the footer's title line in code page 932:
// "買う物の種類:" + kind + ", " + "数:" + lower + "～" + upper, the numbers in
// decimal. Raises nothing.
std::string titleLine(std::string_view kind, int lower, int upper);

} // namespace generation
