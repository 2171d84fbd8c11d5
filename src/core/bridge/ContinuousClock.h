// A clock that keeps counting while the computer sleeps, so a request timeout
// or a coalescing window measures real elapsed time across a suspend.
#pragma once

#include <chrono>
#include <ctime>

namespace ombrix {

/// Boot time on Linux (CLOCK_BOOTTIME); on macOS CLOCK_MONOTONIC, which
/// counts during sleep there.
struct ContinuousClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ContinuousClock>;
    static constexpr bool is_steady = true;

    static time_point now() noexcept {
        timespec now{};
#if defined(__linux__)
        clock_gettime(CLOCK_BOOTTIME, &now);
#else
        clock_gettime(CLOCK_MONOTONIC, &now);
#endif
        return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
    }
};

} // namespace ombrix
