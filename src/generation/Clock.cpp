#include "generation/Clock.h"

#include <chrono>
#include <utility>

namespace generation {

namespace {

std::function<std::uint32_t()> &clockSource()
{
    static std::function<std::uint32_t()> clock;
    return clock;
}

std::uint32_t systemMillisecondsSinceMidnightUtc()
{
    using namespace std::chrono;
    // The system clock counts Unix time, whose days are 86400 s long, so the
    // time of day in UTC is the count modulo one day (floored, so that a clock
    // set before 1970 still gives a time of day).
    const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    const auto ofDay = sinceEpoch - floor<days>(sinceEpoch);
    return std::uint32_t(ofDay.count());
}

} // namespace

std::uint32_t millisecondsSinceMidnightUtc()
{
    const auto &clock = clockSource();
    return clock ? clock() : systemMillisecondsSinceMidnightUtc();
}

void setClockSource(std::function<std::uint32_t()> clock) { clockSource() = std::move(clock); }

} // namespace generation
