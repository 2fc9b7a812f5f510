#pragma once

// The totals written into an answer key.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sheets {

// Takes a price text as code page 932 bytes; gives its value when it is 1 to 9
// digits, each an ASCII digit or a full-width one (0x82 0x4F to 0x82 0x58),
// and nothing else; otherwise nothing. Raises nothing.
std::optional<std::uint64_t> priceValue(std::string_view cp932Price);

// Takes the price texts of a row's items; gives the sum of their values, or
// nothing when any of them does not count as a price. Raises nothing.
std::optional<std::uint64_t> rowTotal(const std::vector<std::string_view> &cp932Prices);

} // namespace sheets
