// CPU time, for the end-to-end benchmark: a child process's own (every thread,
// user and system) and the calling thread's. Wall time on a shared machine
// counts whatever else runs there; CPU time counts only the work measured.
// Linux and the BSDs tell another process's CPU clock (clock_getcpuclockid);
// macOS tells it through proc_pid_rusage; elsewhere the reading is absent.
#pragma once

#include <ctime>
#include <optional>
#include <sys/types.h>

#if defined(__APPLE__)
#include <libproc.h>
#include <mach/mach_time.h>
#include <sys/resource.h>
#endif

namespace ombrix::bench {

inline double secondsOf(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

/// CPU seconds that process `pid` (a child of this one, still running) has
/// used so far, or nothing when this system does not tell.
inline std::optional<double> processCpuSeconds(pid_t pid) {
#if defined(__APPLE__)
    rusage_info_v2 usage{};
    if (proc_pid_rusage(pid, RUSAGE_INFO_V2, reinterpret_cast<rusage_info_t*>(&usage)) != 0) return std::nullopt;
    // In Mach time units, which are nanoseconds on Intel only.
    mach_timebase_info_data_t timebase{};
    mach_timebase_info(&timebase);
    if (timebase.denom == 0) return std::nullopt;
    const double ticks = static_cast<double>(usage.ri_user_time + usage.ri_system_time);
    return ticks * timebase.numer / timebase.denom / 1e9;
#else
    clockid_t clock{};
    timespec time{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &time) != 0) return std::nullopt;
    return secondsOf(time);
#endif
}

/// CPU seconds the calling thread has used so far.
inline double threadCpuSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return secondsOf(time);
}

} // namespace ombrix::bench
