// Memory hints on POSIX.
#include "os/Platform.h"

#include <cstdint>
#include <sys/mman.h>

namespace Os {

void PrefaultMemory(void* begin, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    // Only whole pages inside the range; a system without the request ignores it with an error.
    constexpr std::uintptr_t Page = 4096;
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + Page - 1) & ~(Page - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(Page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)size;
#endif
}

} // namespace Os
