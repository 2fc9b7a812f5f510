/*
 * Computes a * b / c with a 64-bit product, rounding to the nearest integer with halves away from
 * zero. It gives -1 for a zero divisor or a quotient outside 32 bits.
 */
#include "common/MulDiv.h"

#include <cstdint>
#include <limits>

namespace common {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t(a) * b;
    std::int64_t quotient = product / c;
    const std::int64_t remainder = product % c;
    const std::int64_t twiceRemainder = 2 * (remainder < 0 ? -remainder : remainder);
    const std::int64_t divisor = c < 0 ? -std::int64_t(c) : std::int64_t(c);
    // Truncating division leaves a remainder whose doubled size decides the rounding. For example,
    // 7 * 1 / 2 gives quotient 3 and remainder 1; twice 1 reaches 2, so the result is 4. For -7 /
    // 2 the quotient is -3 and becomes -4.
    if (twiceRemainder >= divisor)
        quotient += (product < 0) == (c < 0) ? 1 : -1;
    if (quotient < std::numeric_limits<int>::min() || quotient > std::numeric_limits<int>::max())
        return -1;
    return int(quotient);
}

} // namespace common
