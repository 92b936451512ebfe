// The request for large pages: madvise on the aligned middle of a buffer, whose refusal
// (an old kernel, large pages turned off) leaves ordinary pages.
#include "common/large_pages.h"

#include <cstdint>
#include <sys/mman.h>

void preferLargePages(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    // The large page of x86-64 and of most 64-bit ARM kernels.
    constexpr std::uintptr_t largePage = 2 * 1024 * 1024;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (begin + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t end = (begin + bytes) & ~(largePage - 1);
    if (start != nullptr && end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#else
    (void)start;
    (void)bytes;
#endif
}
