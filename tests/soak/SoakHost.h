// The test host behind the soaked server: it answers "ping", "targets.list" and
// "invoke.method" by the fates the driver planned, taken in the order the
// bridge requests arrive, and can close its connection between requests.
#pragma once

#include "soak/HostFate.h"
#include "support/TestHost.h"

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace ombrix::soak {

class SoakHost {
public:
    SoakHost();

    [[nodiscard]] const std::string& socketPath() const { return host_.socketPath(); }

    /// Queues the fate of the next host-bound request; call before sending it.
    void plan(HostFate fate);
    /// Closes the connection while no request waits on it, and returns once it
    /// is closed; false when none is open.
    bool closeIdleConnection();
    /// Drops the oldest untaken fate, which must be the one numbered `number`:
    /// its request never reached the host. False when it is not.
    bool discardFate(std::uint64_t number);

    /// Fates planned but not yet taken by a bridge request.
    [[nodiscard]] std::size_t untakenFates() const;
    /// Bridge requests that found no planned fate (each got an error payload).
    [[nodiscard]] std::size_t unplannedRequests() const;
    [[nodiscard]] std::size_t connectionCount() const { return host_.connectionCount(); }

    /// The bridge request identifier that took the stall fate numbered
    /// `number` ("" while none has), to find the server's log line about it.
    [[nodiscard]] std::string stalledRequestIdentifier(std::uint64_t number) const;

    /// The marker a fate's answer carries; it reaches the client's reply text.
    static std::string marker(std::uint64_t number);

private:
    testSupport::HostReply replyFor(const std::string& method, const std::string& identifier);

    // Frames are not kept: a million of them would only fill memory.
    testSupport::TestHost host_{testSupport::TestHost::Options{.recordFrames = false}};
    mutable std::mutex mutex_;
    std::deque<HostFate> fates_;
    std::size_t unplanned_ = 0;
    std::map<std::uint64_t, std::string> stalledIdentifiers_;
};

} // namespace ombrix::soak
