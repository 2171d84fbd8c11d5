#include "soak/SoakHost.h"

#include "core/json/JsonWriter.h"

#include <array>
#include <chrono>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrix::soak {

namespace {

using testSupport::HostReply;

constexpr std::array<std::string_view, 3> soakedMethods{"ping", "targets.list", "invoke.method"};

// Late enough that the server has given the request up (10 s).
constexpr std::chrono::milliseconds lateAnswerDelay{10'500};

/// The result of `method`, with the marker where the tool's reply text shows it.
std::string resultText(std::string_view method, const std::string& marker) {
    if (method == "ping") return R"({"serverVersion":")" + marker + R"("})";
    if (method == "targets.list") {
        return R"({"targets":[{"targetIdentifier":"t1","applicationName":")" + marker +
               R"(","deviceKind":"simulator","serverVersion":3}]})";
    }
    return R"({"description":")" + marker + R"(","returnedVoid":false,"secureContent":false})";
}

std::string responseLine(const std::string& identifier, const std::string& result) {
    return R"({"kind":"response","id":)" + toJsonText(JsonValue::string(identifier)) + R"(,"result":)" + result + "}\n";
}

/// An event frame: one that changes nothing, one that changes the target
/// list, one that changes a target's hierarchy.
std::string eventLine(std::uint64_t number) {
    switch (number % 3) {
    case 0: return R"({"kind":"event","topic":"capabilities.swiftUIDetected"})";
    case 1: return R"({"kind":"event","topic":"targets.attached","payload":{"targetIdentifier":"t1"}})";
    default: return R"({"kind":"event","topic":"hierarchy.reloaded","payload":{"targetIdentifier":"t1"}})";
    }
}

/// A line the server must survive and drop (without its line feed), chosen by
/// the fate's number. Each takes another path through the host client: not
/// JSON, an unknown kind, a response without kind, one for no waiting request,
/// one for this request that fails to decode, an event, blank lines, and a
/// carriage return before the line feed.
std::string garbageLine(std::uint64_t number, const std::string& identifier) {
    const std::string quotedIdentifier = toJsonText(JsonValue::string(identifier));
    switch (number % 8) {
    case 0: return "this is not JSON at all";
    case 1: return R"({"kind":"request","id":"A","method":"ping"})";
    case 2: return R"({"id":)" + quotedIdentifier + R"(,"result":{}})";
    case 3: return R"({"kind":"response","id":"00000000-0000-4000-8000-000000000000","result":{}})";
    case 4: return R"({"kind":"response","id":)" + quotedIdentifier + R"(,"error":{"code":"only.code"}})";
    case 5: return eventLine(number / 8);
    case 6: return "\n\n";
    default: return "[1,2,3]\r";
    }
}

HostReply fixedWrites(std::vector<std::string> writes) {
    return HostReply::raw([writes = std::move(writes)](const std::string&) { return writes; });
}

HostReply replyByFate(const HostFate& fate, std::string_view method, const std::string& identifier) {
    const std::string answer = responseLine(identifier, resultText(method, SoakHost::marker(fate.number)));
    switch (fate.kind) {
    case HostFateKind::answer: return fixedWrites({answer});
    case HostFateKind::errorPayload:
        return HostReply::error("soak.failure", "request " + std::to_string(fate.number) + " failed");
    case HostFateKind::garbageThenAnswer: return fixedWrites({garbageLine(fate.number, identifier) + "\n" + answer});
    case HostFateKind::splitAnswer: {
        const std::size_t half = answer.size() / 2;
        return fixedWrites({answer.substr(0, half), answer.substr(half)});
    }
    case HostFateKind::closeWithoutAnswer: return HostReply::none().thenClose();
    case HostFateKind::closeMidLine: return fixedWrites({answer.substr(0, answer.size() / 2)}).thenClose();
    case HostFateKind::stallNoAnswer: return HostReply::none();
    case HostFateKind::stallLateAnswer: return fixedWrites({answer}).after(lateAnswerDelay);
    }
    throw std::logic_error("unknown host fate");
}

} // namespace

SoakHost::SoakHost() {
    for (const std::string_view method : soakedMethods) {
        host_.onMethod(std::string(method), HostReply::choosing([this, method](const std::string& identifier) {
                           return replyFor(std::string(method), identifier);
                       }));
    }
}

void SoakHost::plan(HostFate fate) {
    const std::lock_guard lock(mutex_);
    fates_.push_back(fate);
}

bool SoakHost::closeIdleConnection() {
    const std::size_t closedBefore = host_.closedConnectionCount();
    try {
        host_.closeConnection();
    } catch (const std::runtime_error&) {
        return false; // the last fate closed it already
    }
    // Done only once the socket is closed: a request written before that would
    // sit unread in it, and nobody could tell whether its fate was taken.
    if (!host_.waitForClosedConnections(closedBefore + 1)) throw std::runtime_error("the test host did not close");
    return true;
}

bool SoakHost::discardFate(std::uint64_t number) {
    const std::lock_guard lock(mutex_);
    if (fates_.empty() || fates_.front().number != number) return false;
    fates_.pop_front();
    return true;
}

std::size_t SoakHost::untakenFates() const {
    const std::lock_guard lock(mutex_);
    return fates_.size();
}

std::size_t SoakHost::unplannedRequests() const {
    const std::lock_guard lock(mutex_);
    return unplanned_;
}

std::string SoakHost::stalledRequestIdentifier(std::uint64_t number) const {
    const std::lock_guard lock(mutex_);
    const auto found = stalledIdentifiers_.find(number);
    return found != stalledIdentifiers_.end() ? found->second : std::string();
}

std::string SoakHost::marker(std::uint64_t number) { return "[soak " + std::to_string(number) + "]"; }

HostReply SoakHost::replyFor(const std::string& method, const std::string& identifier) {
    HostFate fate;
    {
        const std::lock_guard lock(mutex_);
        if (fates_.empty()) {
            ++unplanned_;
            return HostReply::error("soak.unplanned", "no fate was planned for this request");
        }
        fate = fates_.front();
        fates_.pop_front();
        if (fate.kind == HostFateKind::stallNoAnswer || fate.kind == HostFateKind::stallLateAnswer) {
            stalledIdentifiers_[fate.number] = identifier;
        }
    }
    return replyByFate(fate, method, identifier);
}

} // namespace ombrix::soak
