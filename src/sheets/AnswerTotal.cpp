#include "sheets/AnswerTotal.h"

namespace sheets {

std::optional<std::uint64_t> rowTotal(const std::vector<std::string_view> &cp932Prices)
{
    std::uint64_t total = 0;
    for (std::string_view price : cp932Prices) {
        const std::optional<std::uint64_t> value = priceValue(price);
        if (!value)
            return std::nullopt;
        total += *value;
    }
    return total;
}

} // namespace sheets
