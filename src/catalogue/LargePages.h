#pragma once

#include <cstddef>

namespace catalogue {

// Takes memory just allocated and not yet touched, and its size; asks the
// system to back it with large pages where it offers them, for a block of a
// few large pages or more: a catalogue's worth of small pages costs more in
// page faults than the splitting of its lines. Raises nothing.
void preferLargePages(void *bytes, std::size_t size) noexcept;

// Gives the alignment that lets a block of this size use large pages.
std::size_t largePageAlignment(std::size_t size) noexcept;

} // namespace catalogue
