// Counts the heap bytes a benchmark program takes, by replacing the global
// operator new and delete. Include it in exactly one source file of a program.
// Usable sizes, not requested sizes, so the allocator's rounding is counted too.
// Only threads that set `countHeapOnThisThread` are counted, so a helper thread
// (such as the test host answering from its own thread) stays out of the figures.
#pragma once

#include "AllocatorStatistics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

inline thread_local bool countHeapOnThisThread = false;
inline std::int64_t liveHeapBytes = 0;
inline std::int64_t peakHeapBytes = 0;

namespace countingHeap {

inline void* allocate(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) throw std::bad_alloc();
    if (countHeapOnThisThread) {
        liveHeapBytes += static_cast<std::int64_t>(ombrix::bench::usableSize(memory));
        peakHeapBytes = std::max(peakHeapBytes, liveHeapBytes);
    }
    return memory;
}

inline void release(void* memory) noexcept {
    if (memory == nullptr) return;
    if (countHeapOnThisThread) liveHeapBytes -= static_cast<std::int64_t>(ombrix::bench::usableSize(memory));
    std::free(memory);
}

} // namespace countingHeap

void* operator new(std::size_t size) { return countingHeap::allocate(size); }
void* operator new[](std::size_t size) { return countingHeap::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countingHeap::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { countingHeap::release(memory); }
void operator delete[](void* memory) noexcept { countingHeap::release(memory); }
void operator delete(void* memory, std::size_t) noexcept { countingHeap::release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { countingHeap::release(memory); }
