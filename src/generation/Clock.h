#pragma once

#include <cstdint>
#include <functional>

namespace generation {

// Gives the milliseconds since midnight, UTC, of the system clock:
// ((hour * 60 + minute) * 60 + second) * 1000 + millisecond, 0..86399999.
// While another clock source is set, gives that source's value instead.
// Raises nothing.
std::uint32_t millisecondsSinceMidnightUtc();

// Takes a function to be read in place of the system clock by
// millisecondsSinceMidnightUtc (a fixed seed, or a test's clock); an empty
// function restores the system clock. Raises nothing.
void setClockSource(std::function<std::uint32_t()> clock);

} // namespace generation
