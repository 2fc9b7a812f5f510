/*
 * Reads a count field's text as a signed 32-bit number and brings numbers into the count range 1
 * to 5. rawCountNumber gives the raw value; limitCount and steppedCount clamp it.
 */
#include "common/CountRange.h"

#include <algorithm>
#include <cstdint>

namespace common {

int rawCountNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return CountMin;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return CountMin;
        value = value * 10 + (c - '0');
        // The bound one past INT32_MAX lets "-2147483648" through, since its magnitude is one past
        // the positive range. Stopping here also keeps the 64-bit value from overflowing on a long
        // run of digits.
        if (value > std::int64_t(INT32_MAX) + 1)
            return CountMin;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return CountMin;
    return int(value);
}

int limitCount(int number) { return std::clamp(number, CountMin, CountMax); }

int steppedCount(int rawNumber, int step)
{
    // The sum is taken in 64 bits, so a raw number of INT32_MAX plus a step of +1 clamps to 5
    // instead of wrapping.
    return int(std::clamp<std::int64_t>(std::int64_t(rawNumber) + step, CountMin, CountMax));
}

} // namespace common
