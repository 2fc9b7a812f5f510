/*
 * Asks the system, through madvise, for large pages for blocks of at least two 2 MiB pages, and
 * gives the alignment such a block needs.
 */
#include "catalogue/LargePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace catalogue {

namespace {
constexpr std::size_t LargePageBytes = 2 * 1024 * 1024;
constexpr std::uintptr_t PageBytes = 4096;
} // namespace

void preferLargePages(void *bytes, std::size_t size) noexcept
{
    if (size < 2 * LargePageBytes)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(bytes);
    // Rounds the start up and the end down to 4096, so only whole pages inside the block are
    // advised; for example, a start of 0x1010 gives 0x2000.
    const std::uintptr_t from = (start + PageBytes - 1) & ~(PageBytes - 1);
    const std::uintptr_t to = (start + size) & ~(PageBytes - 1);
    ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
}

std::size_t largePageAlignment(std::size_t size) noexcept
{
    // A block under 4 MiB needs only ordinary alignment.
    return size < 2 * LargePageBytes ? alignof(std::max_align_t) : LargePageBytes;
}

} // namespace catalogue
