// Process-wide settings of the C library's memory allocator. A tool call can
// build and drop a million small blocks (a parsed view tree and its records);
// the allocator's defaults make the next large block pay for all of them.
#pragma once

namespace ombrix {

/// Called once at start-up, before serving. With glibc, small freed blocks are
/// coalesced as they are freed instead of piling up in "fast bins" that the
/// next large allocation (the reply text) must first sweep: that sweep took
/// longer than writing a 100,000-view reply. Elsewhere this does nothing.
void tuneMemoryAllocator();

} // namespace ombrix
