// What the C library's allocator tells about its heap, asked in the calls
// each system has: glibc's on Linux, the malloc zone's on macOS.
#pragma once

#include <cstddef>

#if defined(__APPLE__)
#include <malloc/malloc.h>
#else
#include <malloc.h>
#endif

namespace ombrix::bench {

/// Bytes the block at `memory` can hold: what was asked for and the allocator's rounding.
inline std::size_t usableSize(void* memory) {
#if defined(__APPLE__)
    return malloc_size(memory);
#else
    return malloc_usable_size(memory);
#endif
}

/// Bytes of heap handed out and not yet given back, by every thread.
inline std::size_t heapBytesInUse() {
#if defined(__APPLE__)
    malloc_statistics_t statistics{};
    malloc_zone_statistics(nullptr, &statistics);
    return statistics.size_in_use;
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace ombrix::bench
