#pragma once

#include <cstddef>

namespace catalogue {

// Takes a block of memory and its size; asks the system to back the block
// with large pages where it offers them, for a block of a few large pages or
// more: a catalogue's worth of small pages costs more in page faults than the
// splitting of its lines. Only the parts of the block not yet touched get
// large pages as they are first written; pages already written (the bytes a
// reallocation kept) stay small unless the system gathers them later.
// Raises nothing.
void preferLargePages(void *bytes, std::size_t size) noexcept;

// Gives the alignment that lets a block of this size use large pages.
std::size_t largePageAlignment(std::size_t size) noexcept;

} // namespace catalogue
