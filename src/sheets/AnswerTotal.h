#pragma once

// The totals written into an answer key.

#include "common/PriceValue.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sheets {

using common::priceValue;

// Takes the price texts of a row's items; gives the sum of their values, or
// nothing when any of them does not count as a price (common::priceValue).
// Raises nothing.
std::optional<std::uint64_t> rowTotal(const std::vector<std::string_view> &cp932Prices);

} // namespace sheets
