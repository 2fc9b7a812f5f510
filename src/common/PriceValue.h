#pragma once

// The price rule of the answer keys: which price texts count as a number.

#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

// Takes a price text as code page 932 bytes; gives its value when it is 1 to 9
// digits, each an ASCII digit or a full-width one (0x82 0x4F to 0x82 0x58),
// and nothing else; otherwise nothing. Raises nothing.
std::optional<std::uint64_t> priceValue(std::string_view cp932Price);

} // namespace common
