/*
 * Reads a price text made only of ASCII and full-width digits into its value, and gives nothing
 * for any other text.
 */
#include "common/PriceValue.h"

#include <cstddef>

namespace common {

namespace {
constexpr std::size_t MostDigits = 9;
} // namespace

std::optional<std::uint64_t> priceValue(std::string_view cp932Price)
{
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // digits counts characters, not bytes: each pass takes one digit of one or two bytes, so "１２"
    // (four bytes) counts 2.
    for (std::size_t i = 0; i < cp932Price.size(); ++digits) {
        const auto byte = static_cast<unsigned char>(cp932Price[i]);
        int digit;
        if (byte >= '0' && byte <= '9') {
            digit = byte - '0';
            i += 1;
        } else if (byte == 0x82 && i + 1 < cp932Price.size()
                   && static_cast<unsigned char>(cp932Price[i + 1]) >= 0x4F
                   && static_cast<unsigned char>(cp932Price[i + 1]) <= 0x58) {
            digit = static_cast<unsigned char>(cp932Price[i + 1]) - 0x4F;
            i += 2;
        } else {
            return std::nullopt;
        }
        // A tenth digit gives nothing, so every value given stays below 1000000000.
        if (digits == MostDigits)
            return std::nullopt;
        value = value * 10 + std::uint64_t(digit);
    }
    // Empty text has no digits and is no price.
    if (digits == 0)
        return std::nullopt;
    return value;
}

} // namespace common
