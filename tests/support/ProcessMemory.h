// A child process's resident memory, for the soak and the benchmarks. Linux
// tells it in /proc/<pid>/status; elsewhere there is no such file, the reading
// is absent, and the figures built on it are left out.
#pragma once

#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace ombrix::testSupport {

/// Resident set now (VmRSS) and its peak so far (VmHWM), in kB.
struct MemoryReading {
    std::uint64_t residentKilobytes = 0;
    std::uint64_t peakKilobytes = 0;
};

/// Whether this system lets readProcessMemory read anything.
#if defined(__linux__)
inline constexpr bool processMemoryReadable = true;
#else
inline constexpr bool processMemoryReadable = false;
#endif

/// The reading for `pid`, or nothing when the process is gone or this system
/// does not tell.
std::optional<MemoryReading> readProcessMemory(pid_t pid);

} // namespace ombrix::testSupport
