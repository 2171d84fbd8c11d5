// An Asio timer on the continuous clock. The event loop arms its own wake-ups
// on the ordinary monotonic clock, which stops during a suspend; capping each
// wait makes the loop look at the continuous clock again soon after a resume.
#pragma once

#include "core/bridge/ContinuousClock.h"

#include <algorithm>
#include <boost/asio/basic_waitable_timer.hpp>
#include <chrono>

namespace ombrix {

/// Wait traits that never let the loop sleep longer than 100 ms at a time.
struct CappedWaitTraits {
    static constexpr ContinuousClock::duration longestWait = std::chrono::milliseconds(100);

    static ContinuousClock::duration to_wait_duration(const ContinuousClock::duration& remaining) {
        return std::min(remaining, longestWait);
    }
};

using ContinuousTimer = boost::asio::basic_waitable_timer<ContinuousClock, CappedWaitTraits>;

} // namespace ombrix
