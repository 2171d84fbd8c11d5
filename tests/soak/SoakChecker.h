// Checks every line the soaked server writes: each request answered exactly
// once, in the order sent (the server reads one line at a time), with the
// answer its message and its host fate call for; notifications counted apart,
// resource updates only for the two resources the soak subscribes to.
#pragma once

#include "core/json/JsonValue.h"
#include "soak/HostFate.h"
#include "soak/SoakMessage.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::soak {

/// A tools/call result taken apart: its error mark and its first text.
struct ToolOutcome {
    bool isError = false;
    std::string text;
};

class SoakChecker {
public:
    /// A message was sent; it joins the outstanding ones when it expects a reply.
    void sent(const SoakMessage& message);
    /// A fate was planned for the next host-bound request.
    void planned(HostFate fate);
    /// The test host closed its idle connection. The next host-bound request
    /// (whose fate is a plain answer) may then fail instead of reconnecting:
    /// at its write, or by the close if the server notices that first. The
    /// host never saw it, and its fate stays untaken.
    void closedIdleConnection() { idleCloseSinceLastHostReply_ = true; }

    /// Takes one line of the server's standard output.
    void received(std::string_view line);

    /// Requests sent and not answered yet.
    [[nodiscard]] std::size_t outstanding() const { return outstanding_.size(); }
    [[nodiscard]] std::uint64_t replies() const { return replies_; }
    /// Fates planned and not accounted for by a reply.
    [[nodiscard]] std::size_t unsettledFates() const { return expectedFates_.size(); }
    /// The fate of a request that failed after an idle close, since the last
    /// call: the host still holds it and must drop it.
    std::optional<HostFate> takeUntakenFate() { return std::exchange(untakenFate_, std::nullopt); }

    [[nodiscard]] const std::map<std::string, std::uint64_t>& answersByKind() const { return answersByKind_; }
    [[nodiscard]] const std::map<std::string, std::uint64_t>& notificationsByMethod() const {
        return notificationsByMethod_;
    }
    [[nodiscard]] std::uint64_t faultCount() const { return faultCount_; }
    /// The first faults found, described.
    [[nodiscard]] const std::vector<std::string>& faults() const { return faults_; }
    /// The stall fate whose timeout reply came in since the last call, if any.
    std::optional<HostFate> takeAnsweredStall() { return std::exchange(answeredStall_, std::nullopt); }

    /// Records a fault found outside the reply checks.
    void fault(std::string description);

private:
    struct Outstanding {
        std::int64_t id;
        MessageKind kind;
    };

    void checkReply(const Outstanding& request, const JsonValue& reply);
    void checkHostReply(const Outstanding& request, const JsonValue& reply);
    void resynchronise(const HostFate& expected, const ToolOutcome& outcome);
    void count(std::string_view kind) { ++answersByKind_[std::string(kind)]; }

    std::deque<Outstanding> outstanding_;
    std::deque<HostFate> expectedFates_;
    bool idleCloseSinceLastHostReply_ = false;
    std::optional<HostFate> answeredStall_;
    std::optional<HostFate> untakenFate_;
    std::uint64_t replies_ = 0;
    std::map<std::string, std::uint64_t> answersByKind_;
    std::map<std::string, std::uint64_t> notificationsByMethod_;
    std::uint64_t faultCount_ = 0;
    std::vector<std::string> faults_;
};

} // namespace ombrix::soak
