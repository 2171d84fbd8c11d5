// Runs the soak: starts the server binary over pipes against the soak host,
// sends the planned messages with a bounded number of requests in flight,
// checks every line that comes back, closes the host's connection now and
// then between requests, and samples the server's memory as it goes.
#pragma once

#include "soak/MemorySamples.h"
#include "soak/SoakChecker.h"
#include "soak/SoakHost.h"
#include "soak/SoakPlan.h"
#include "support/McpStdioClient.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrix::soak {

struct SoakConfig {
    std::string serverBinary;
    /// Requests sent after the handshake; the lines that get no reply (about
    /// one in a hundred) come on top.
    std::uint64_t requests = 1'000'000;
    /// Host-bound requests that get no answer in time (10 s each), spread over
    /// the run; every other one is answered late, the first included.
    std::uint64_t stalls = 4;
    std::uint64_t seed = 1;
    /// Requests written ahead of their replies. Their bytes (about 250 each)
    /// stay well below a pipe's capacity (64 KiB), so a write never blocks
    /// while the server waits to write its replies.
    std::size_t window = 32;
    static constexpr std::size_t largestWindow = 128;
    /// About one message in this many is followed by an idle close of the host's connection.
    std::uint64_t idleClosePeriod = 2000;

    /// The defaults, changed by OMBRIX_SOAK_REQUESTS, OMBRIX_SOAK_STALLS,
    /// OMBRIX_SOAK_SEED and OMBRIX_SOAK_WINDOW where set.
    static SoakConfig fromEnvironment(std::string serverBinary);
};

struct SoakResult {
    std::chrono::duration<double> elapsed{};
    std::uint64_t requestsSent = 0;
    std::uint64_t linesSent = 0; // requests and the lines that get no reply
    std::uint64_t idleCloses = 0;
    std::size_t hostConnections = 0;
    std::size_t untakenFates = 0;
    std::size_t unplannedRequests = 0;
    MemorySamples memory;
    /// The server's log lines by what they report, and a few that fit no known kind.
    std::map<std::string, std::uint64_t> logLines;
    std::vector<std::string> otherLogLines;
    std::optional<testSupport::McpStdioClient::ExitStatus> exitStatus;
    bool runningAtEnd = false;
};

class SoakDriver {
public:
    explicit SoakDriver(SoakConfig config);

    /// Runs the whole soak; faults land in `checker()`.
    SoakResult run();
    [[nodiscard]] const SoakChecker& checker() const { return checker_; }

private:
    bool handshake();
    void sendNext();
    bool stallDue();
    void closeIdleConnection();
    void confirmStallLogged(const HostFate& stall);
    void sampleMemory();
    void countLogLines(const std::string& standardError);

    SoakConfig config_;
    SoakPlan plan_;
    SoakHost host_;
    SoakChecker checker_;
    std::unique_ptr<testSupport::McpStdioClient> client_;
    SoakResult result_;
    std::uint64_t fatesPlanned_ = 0;
    std::int64_t nextIdentifier_ = 1;
    std::uint64_t stallsPlaced_ = 0;
    std::uint64_t nextSampleAt_ = 0;
    // Nothing more is sent until every request sent is answered: after a stall
    // (so no fate closes the connection its late answer takes), and after the
    // first host-bound request following an idle close (whose fate the host
    // may never see).
    bool holding_ = false;
    // An idle close waits for every reply; the first host-bound request after
    // it gets a plain answer as its fate, so that a failure tells that the host never saw it.
    bool idleCloseDue_ = false;
    bool firstAfterIdleClose_ = false;
};

} // namespace ombrix::soak
