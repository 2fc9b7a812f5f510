#pragma once

#include <cstdint>

namespace sheets {

// Seeds are milliseconds of a day, as the window takes them from the clock.
constexpr std::uint32_t SeedsPerDay = 86400000;

// The step between the seeds of consecutive sheets of a set. Consecutive
// seeds draw nearly the same sheet; this step moves every draw of a sheet
// (the four counts and the first rows) far from the previous sheet's.
constexpr std::uint32_t SeedStride = 24075967;

// Takes the set's seed S (0 to SeedsPerDay - 1) and a sheet's index i from 0;
// gives that sheet's seed, (S + i * SeedStride) mod SeedsPerDay.
// Raises nothing.
std::uint32_t sheetSeed(std::uint32_t setSeed, std::uint64_t index);

} // namespace sheets
