/*
 * Spreads a set's sheets over the seeds of a day; each term is reduced first so products stay in
 * 64 bits.
 */
#include "sheets/SheetSeeds.h"

namespace sheets {

std::uint32_t sheetSeed(std::uint32_t setSeed, std::uint64_t index)
{
    const std::uint64_t step = (index % SeedsPerDay) * SeedStride % SeedsPerDay;
    // For example, S = 86399999 and i = 1 give 110475966 - 86400000 = 24075966.
    return std::uint32_t((setSeed % SeedsPerDay + step) % SeedsPerDay);
}

} // namespace sheets
