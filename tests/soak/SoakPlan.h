// Draws the soak's traffic from a seeded generator: which message comes next
// and what the host does with each ordinary host-bound request. The same seed
// gives the same run.
#pragma once

#include "soak/HostFate.h"
#include "soak/SoakMessage.h"

#include <cstdint>

namespace ombrix::soak {

class SoakPlan {
public:
    explicit SoakPlan(std::uint64_t seed) : state_(seed) {}

    /// The next message, with JSON-RPC id `id` when it is a request.
    SoakMessage nextMessage(std::int64_t id);
    /// The fate of an ordinary host-bound request (stalls are placed apart).
    HostFateKind nextFate();
    /// True about once in `period` calls.
    bool oneIn(std::uint64_t period) { return below(period) == 0; }

private:
    std::uint64_t next();
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    MessageKind drawKind();

    std::uint64_t state_;
};

} // namespace ombrix::soak
