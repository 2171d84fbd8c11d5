/*
 * Runs one soak session of the server binary against the test host and gathers the counts and
 * samples for its report. `run` starts the client with the host's socket path, performs the
 * handshake, then loops: it fills the window with `sendNext`, reads one reply, and passes it to
 * the checker. It also returns to the host the fates of requests that never reached it, and
 * confirms that each answered stall shows in the server's log. `holding_`, `idleCloseDue_` and
 * `firstAfterIdleClose_` link sending to idle closes, and every host-bound fate reaches the host
 * before its request is written. After the loop the server's input is closed, its exit is awaited
 * and its standard error is sorted by kind.
 */
#include "soak/SoakDriver.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ombrix::soak {

namespace {

using Clock = std::chrono::steady_clock;
using testSupport::McpStdioClient;
using testSupport::readProcessMemory;

// Longer than any stall (10.5 s): silence this long means the server hangs.
constexpr McpStdioClient::Duration replyTimeout{30'000};
// How long a stall's log line may take to show on standard error.
constexpr std::chrono::seconds stallLogTimeout{5};

// Unset or empty gives `fallback`; any character after the base-10 digits throws, so "12x" is
// rejected while "12" gives 12.
std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') throw std::invalid_argument(std::string(name) + " must be a whole number");
    return value;
}

} // namespace

SoakConfig SoakConfig::fromEnvironment(std::string serverBinary) {
    SoakConfig config;
    config.serverBinary = std::move(serverBinary);
    config.requests = environmentNumber("OMBRIX_SOAK_REQUESTS", config.requests);
    config.stalls = environmentNumber("OMBRIX_SOAK_STALLS", config.stalls);
    config.seed = environmentNumber("OMBRIX_SOAK_SEED", config.seed);
    config.window = static_cast<std::size_t>(environmentNumber("OMBRIX_SOAK_WINDOW", config.window));
    // A zero window would never let a request out, and the upper bound keeps written-ahead bytes
    // under the pipe capacity.
    if (config.window == 0 || config.window > SoakConfig::largestWindow) {
        throw std::invalid_argument("OMBRIX_SOAK_WINDOW must be between 1 and " +
                                    std::to_string(SoakConfig::largestWindow));
    }
    return config;
}

// `plan_` is seeded from `config_`, which is declared first and so is already set when `plan_` is
// built.
SoakDriver::SoakDriver(SoakConfig config) : config_(std::move(config)), plan_(config_.seed) {}

SoakResult SoakDriver::run() {
    const auto start = Clock::now();
    // The server finds the test host through this environment variable.
    client_ = std::make_unique<McpStdioClient>(
        config_.serverBinary, std::vector<std::string>{},
        std::map<std::string, std::string>{{"OMBRIX_MCP_SOCKET_PATH", host_.socketPath()}});
    // On a failed handshake the fault is already in the checker, and the result carries no counts.
    if (!handshake()) return std::move(result_);

    // Memory is sampled after a warm-up, a couple of hundred times per run.
    const std::uint64_t warmUp = std::max<std::uint64_t>(1000, config_.requests / 20);
    const std::uint64_t sampleInterval = std::max<std::uint64_t>(1000, config_.requests / 200);
    nextSampleAt_ = warmUp;

    for (;;) {
        // With nothing in flight, a hold is lifted, and a pending idle close happens only now, so
        // no reply can be lost with the connection.
        if (checker_.outstanding() == 0) {
            holding_ = false;
            if (idleCloseDue_) closeIdleConnection();
        }
        while (!holding_ && !idleCloseDue_ && result_.requestsSent < config_.requests &&
               checker_.outstanding() < config_.window) {
            sendNext();
            // `requestsSent` grows by at most one per send, so each sample threshold is met
            // exactly when it is crossed.
            if (result_.requestsSent >= nextSampleAt_) {
                sampleMemory();
                nextSampleAt_ += sampleInterval;
            }
        }
        // Nothing is outstanding only after an idle close or a hold, or once every request is
        // answered; only the last case ends the run.
        if (checker_.outstanding() == 0) {
            if (result_.requestsSent == config_.requests) break;
            continue;
        }
        const std::optional<std::string> line = client_->readLine(replyTimeout);
        if (!line) {
            checker_.fault("no reply (output ended, or 30 s of silence) with " +
                           std::to_string(checker_.outstanding()) + " requests outstanding; the server is " +
                           (client_->isRunning() ? "running" : "gone"));
            break;
        }
        checker_.received(*line);
        // A request that failed after an idle close must leave its fate at the front of the host's
        // queue; if it is gone, the host had taken it.
        if (const std::optional<HostFate> untaken = checker_.takeUntakenFate();
            untaken && !host_.discardFate(untaken->number)) {
            checker_.fault("the host had taken the fate of a request that failed after an idle close");
        }
        if (const std::optional<HostFate> stall = checker_.takeAnsweredStall()) confirmStallLogged(*stall);
    }
    result_.elapsed = Clock::now() - start;

    // A final sample gives the report's last reading after every request.
    sampleMemory();
    result_.runningAtEnd = client_->isRunning();
    result_.hostConnections = host_.connectionCount();
    result_.untakenFates = host_.untakenFates();
    result_.unplannedRequests = host_.unplannedRequests();
    // Closing input is the server's cue to exit with status 0, and it is given 10 s to do so.
    client_->closeInput();
    result_.exitStatus = client_->waitForExit(std::chrono::seconds(10));
    // The log is counted only after exit, so every line the server wrote is included.
    countLogLines(client_->standardError());
    return std::move(result_);
}

bool SoakDriver::handshake() {
    const std::optional<std::string> reply = client_->initialize();
    if (!reply || reply->find("\"protocolVersion\"") == std::string::npos) {
        checker_.fault("no initialize reply: " + reply.value_or("<none>"));
        return false;
    }
    // This notification gets no reply, so nothing is read for it.
    client_->writeLine(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
    // Subscribed, the events among the host's garbage also give resource
    // updates, which pass through the coalescer.
    for (const char* uri : {"ombrix://targets", "ombrix://targets/t1/hierarchy"}) {
        const std::optional<std::string> subscribed = client_->request(
            std::string(R"({"jsonrpc":"2.0","id":"subscribe","method":"resources/subscribe","params":{"uri":")") + uri +
            R"("}})");
        // A successful subscription reply must carry an empty result object.
        if (!subscribed || subscribed->find(R"("result":{})") == std::string::npos) {
            checker_.fault(std::string("no subscription to ") + uri + ": " + subscribed.value_or("<none>"));
            return false;
        }
    }
    return true;
}

void SoakDriver::sendNext() {
    // Identifiers rise by one for every message, including lines that get no reply.
    SoakMessage message = plan_.nextMessage(nextIdentifier_++);
    if (isHostBound(message.kind)) {
        HostFate fate;
        fate.number = ++fatesPlanned_;
        fate.kind = plan_.nextFate();
        // This forced plain answer takes priority over a due stall, which then waits for a later
        // host-bound request.
        if (firstAfterIdleClose_) {
            fate.kind = HostFateKind::answer;
            firstAfterIdleClose_ = false;
            holding_ = true;
        } else if (stallDue()) {
            // Stalls alternate, starting with a late answer: 0 gives late, 1 gives none, 2 gives
            // late again.
            fate.kind = stallsPlaced_ % 2 == 0 ? HostFateKind::stallLateAnswer : HostFateKind::stallNoAnswer;
            ++stallsPlaced_;
            holding_ = true;
        }
        // The host must know the fate before the server can ask.
        host_.plan(fate);
        checker_.planned(fate);
    }
    checker_.sent(message);
    ++result_.linesSent;
    // Only lines that expect a reply count toward the configured request total.
    if (expectsReply(message.kind)) ++result_.requestsSent;
    if (!client_->writeLine(message.line)) checker_.fault("the server stopped reading its input");
    // The close is only flagged here; `run` performs it once every reply has arrived.
    if (plan_.oneIn(config_.idleClosePeriod)) idleCloseDue_ = true;
}

// The stalls sit at equal distances through the run.
bool SoakDriver::stallDue() {
    if (stallsPlaced_ >= config_.stalls) return false;
    // With 1,000,000 requests and 4 stalls, the thresholds are 200,000, 400,000, 600,000 and
    // 800,000; the stall goes to the first host-bound request at or past each one.
    return result_.requestsSent >= config_.requests * (stallsPlaced_ + 1) / (config_.stalls + 1);
}

// With no request in flight, so that the server notices the close on its own
// or on its next write, and no answer is lost with the connection.
void SoakDriver::closeIdleConnection() {
    idleCloseDue_ = false;
    // When no connection is open, nothing is counted and the next request is not treated
    // specially.
    if (host_.closeIdleConnection()) {
        ++result_.idleCloses;
        checker_.closedIdleConnection();
        firstAfterIdleClose_ = true;
    }
}

// A stall must leave its line in the server's log: the timeout, and for a late
// answer also the warning that it matched no request. The stall was the last
// request sent, so nothing closes the late answer's connection first.
void SoakDriver::confirmStallLogged(const HostFate& stall) {
    // This is empty if no bridge request took the fate, and then the expected lines will not
    // match.
    const std::string identifier = host_.stalledRequestIdentifier(stall.number);
    std::vector<std::string> expected{"Request " + identifier + " timed out after 10.0s"};
    if (stall.kind == HostFateKind::stallLateAnswer) {
        expected.push_back("Received response with no matching request identifier: " + identifier);
    }
    // Standard error is polled every 50 ms until every expected line appears or 5 s pass.
    const auto deadline = Clock::now() + stallLogTimeout;
    for (;;) {
        const std::string log = client_->standardError();
        bool allThere = true;
        for (const std::string& text : expected) allThere = allThere && log.find(text) != std::string::npos;
        if (allThere) return;
        if (Clock::now() >= deadline) {
            checker_.fault("the server's log lacks a line of the stall \"" + std::string(fateName(stall.kind)) +
                           "\" of request " + identifier);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void SoakDriver::sampleMemory() {
    // Without a reading, for example on a system without /proc, the sample is skipped.
    if (const std::optional<MemoryReading> reading = readProcessMemory(client_->pid())) {
        result_.memory.add(result_.requestsSent, *reading);
    }
}

void SoakDriver::countLogLines(const std::string& standardError) {
    static constexpr std::array<std::string_view, 7> known{
        "Failed to decode response frame",
        "Failed to decode event frame",
        "Received response with no matching request identifier",
        "Ignoring host frame of unknown kind",
        "timed out after",
        "Error handling stdio message",
        "MCPBridge socket read failed",
    };
    constexpr std::size_t keptOtherLines = 5;
    std::size_t start = 0;
    // Text after the last line feed is not counted.
    for (std::size_t end; (end = standardError.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(standardError.data() + start, end - start);
        std::string kind = "other";
        // The first matching known text names the kind, so the order of `known` decides lines that
        // contain more than one.
        for (const std::string_view text : known) {
            if (line.find(text) != std::string_view::npos) {
                kind = text;
                break;
            }
        }
        // Every unmatched line is counted as "other", but only the first five are kept as
        // examples.
        if (kind == "other" && result_.otherLogLines.size() < keptOtherLines) result_.otherLogLines.emplace_back(line);
        ++result_.logLines[kind];
    }
}

} // namespace ombrix::soak
