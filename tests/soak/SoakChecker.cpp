/*
 * Checks the soaked server's standard output line by line against what the driver sent. sent()
 * queues each request that expects a reply, and planned() queues each host fate, both before the
 * matching reply arrives. received() parses a line, counts notifications by method and pops the
 * front request, and any other id is a fault. Session replies are judged by message kind and
 * host-bound replies by the next planned fate, with an exemption after an idle close and a
 * realignment after a mismatched marker. Every fault is counted, but only the first descriptions
 * are kept.
 */
#include "soak/SoakChecker.h"

#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "soak/SoakHost.h"

#include <optional>

namespace ombrix::soak {

namespace {

// Only the first 20 descriptions are kept, so a run with a recurring fault does not grow without
// bound.
constexpr std::size_t keptFaults = 20;
// JSON-RPC error codes for invalid params and method not found.
constexpr std::int64_t invalidParams = -32602;
constexpr std::int64_t methodNotFound = -32601;

// Null-safe and chainable: a null or non-object input gives null, so member(member(x, a), b) needs
// no checks between the steps.
const JsonValue* member(const JsonValue* object, std::string_view key) {
    return object != nullptr && object->isObject() ? object->asObject().find(key) : nullptr;
}

// Needs a boolean isError and a non-empty content array whose first element has a string text;
// anything else is not a tool result. Only the first content element is read.
std::optional<ToolOutcome> toolOutcome(const JsonValue* result) {
    const JsonValue* isError = member(result, "isError");
    const JsonValue* content = member(result, "content");
    if (isError == nullptr || !isError->isBool() || content == nullptr || !content->isArray() ||
        content->asArray().empty()) {
        return std::nullopt;
    }
    const JsonValue* text = member(&content->asArray().front(), "text");
    if (text == nullptr || !text->isString()) return std::nullopt;
    return ToolOutcome{isError->asBool(), text->asString()};
}

/// The number of the fate whose marker `text` carries, if any.
std::optional<std::uint64_t> markedFate(const std::string& text) {
    const std::string_view opening = "[soak ";
    const std::size_t start = text.find(opening);
    if (start == std::string::npos) return std::nullopt;
    std::uint64_t number = 0;
    std::size_t at = start + opening.size();
    // Reads the digits after the first "[soak ": "x [soak 42] y" gives 42. With no digits, as in
    // "[soak ]", the number is 0.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        number = number * 10 + static_cast<std::uint64_t>(text[at] - '0');
    }
    // The digits must end at a closing bracket, so "[soak 4x]", or text that ends right after the
    // digits, gives nothing.
    if (at >= text.size() || text[at] != ']') return std::nullopt;
    return number;
}

// substr clamps at the end, so a text shorter than the prefix compares unequal instead of
// throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isArrayMember(const JsonValue* result, std::string_view key) {
    const JsonValue* value = member(result, key);
    return value != nullptr && value->isArray();
}

bool hasErrorCode(const JsonValue* error, std::int64_t code) {
    const JsonValue* given = member(error, "code");
    return given != nullptr && given->isInteger() && given->asInteger() == code;
}

/// Whether the reply a message of `kind` got is the one it must get.
bool sessionReplyIsRight(MessageKind kind, const JsonValue* result, const JsonValue* error) {
    switch (kind) {
    case MessageKind::ping:
    // ping and setLevel must get an empty object as their result.
    case MessageKind::setLevel: return result != nullptr && result->isObject() && result->asObject().empty();
    case MessageKind::toolsList:
        // Exactly 15 tools, the size of the catalog.
        return isArrayMember(result, "tools") && member(result, "tools")->asArray().size() == 15;
    case MessageKind::listSnapshots: {
        const std::optional<ToolOutcome> outcome = toolOutcome(result);
        return outcome && !outcome->isError;
    }
    case MessageKind::completion: return isArrayMember(member(result, "completion"), "values");
    case MessageKind::invalidLevel: return hasErrorCode(error, invalidParams);
    case MessageKind::promptsList: return isArrayMember(result, "prompts");
    case MessageKind::templatesList: return isArrayMember(result, "resourceTemplates");
    case MessageKind::unknownMethod: return hasErrorCode(error, methodNotFound);
    // An unknown tool gets a tool result marked as an error, not a JSON-RPC error.
    case MessageKind::unknownTool: {
        const std::optional<ToolOutcome> outcome = toolOutcome(result);
        return outcome && outcome->isError;
    }
    // Host-bound kinds never reach here through checkReply, and any other kind fails.
    default: return false;
    }
}

/// What a host-bound call must answer under `fate`, as a name for the
/// counts; empty when `outcome` is not that answer.
std::string_view answerUnderFate(const HostFate& fate, const ToolOutcome& outcome) {
    switch (fate.kind) {
    case HostFateKind::answer:
    case HostFateKind::garbageThenAnswer:
    case HostFateKind::splitAnswer:
        // All three deliveries must end in the same successful result carrying this fate's marker:
        // fate 7 needs SoakHost::marker(7) somewhere in the text.
        return !outcome.isError && outcome.text.find(SoakHost::marker(fate.number)) != std::string::npos ? "tool result"
                                                                                                         : "";
    case HostFateKind::errorPayload:
        // The text must match exactly: for fate 7 it is "soak.failure: request 7 failed".
        return outcome.isError && outcome.text == "soak.failure: request " + std::to_string(fate.number) + " failed"
                   ? "tool error: host error payload"
                   : "";
    case HostFateKind::closeWithoutAnswer:
    case HostFateKind::closeMidLine:
        return outcome.isError && outcome.text == "Host MCPBridge closed the connection."
                   ? "tool error: host closed the connection"
                   : "";
    case HostFateKind::stallNoAnswer:
    case HostFateKind::stallLateAnswer:
        // Only the prefix must match, so the timeout text may go on after it.
        return outcome.isError && startsWith(outcome.text, "The Ombrix host did not answer within 10.0s.")
                   ? "tool error: timed out"
                   : "";
    }
    // Reached only for a value outside the listed kinds.
    return "";
}

} // namespace

void SoakChecker::sent(const SoakMessage& message) {
    // Messages that expect no reply are not tracked, so a reply to one of them faults as out of
    // order.
    if (expectsReply(message.kind)) outstanding_.push_back({message.id, message.kind});
}

void SoakChecker::planned(HostFate fate) { expectedFates_.push_back(fate); }

void SoakChecker::fault(std::string description) {
    ++faultCount_;
    // faultCount_ keeps counting after the list is full.
    if (faults_.size() < keptFaults) faults_.push_back(std::move(description));
}

void SoakChecker::received(std::string_view line) {
    JsonValue message;
    try {
        // A line that does not parse is reported and dropped, and the outstanding queue stays as
        // it was.
        message = parseJson(line);
    } catch (const DecodingError& error) {
        fault("a line that is not JSON (" + std::string(error.what()) + "): " + std::string(line.substr(0, 200)));
        return;
    }
    const JsonValue* id = member(&message, "id");
    const JsonValue* method = member(&message, "method");
    // A method without an id is a notification: it is counted and never matched against a request.
    if (id == nullptr && method != nullptr && method->isString()) {
        ++notificationsByMethod_[method->asString()];
        const JsonValue* uri = member(member(&message, "params"), "uri");
        if (method->asString() == "notifications/resources/updated" &&
            (uri == nullptr || !uri->isString() ||
             (uri->asString() != "ombrix://targets" && uri->asString() != "ombrix://targets/t1/hierarchy"))) {
            fault("an update of a resource nobody subscribed to: " + std::string(line.substr(0, 200)));
        }
        return;
    }
    // Anything else needs an integer id, so a string id, or a line with neither an id nor a string
    // method, is a fault.
    if (id == nullptr || !id->isInteger()) {
        fault("a line with no request id: " + std::string(line.substr(0, 200)));
        return;
    }
    // Counted before the order check, so replies() includes misplaced replies.
    ++replies_;
    // Replies must come in send order, so only the front id is valid; on a mismatch the queue is
    // not advanced.
    if (outstanding_.empty() || outstanding_.front().id != id->asInteger()) {
        // A reply twice, for a request never sent, or out of order.
        fault("reply to id " + std::to_string(id->asInteger()) + " where id " +
              (outstanding_.empty() ? std::string("none") : std::to_string(outstanding_.front().id)) + " was due next");
        return;
    }
    // Copied before pop_front, which would invalidate a reference to the front.
    const Outstanding request = outstanding_.front();
    outstanding_.pop_front();
    checkReply(request, message);
}

void SoakChecker::checkReply(const Outstanding& request, const JsonValue& reply) {
    if (isHostBound(request.kind)) {
        checkHostReply(request, reply);
        return;
    }
    const JsonValue* error = member(&reply, "error");
    if (!sessionReplyIsRight(request.kind, member(&reply, "result"), error)) {
        fault("wrong reply to " + std::string(messageName(request.kind)) + " (id " + std::to_string(request.id) + ")");
        return;
    }
    // Counted apart, so the totals show the error replies that were due, such as those for an
    // invalid level or an unknown method.
    count(error != nullptr ? "session error, as due" : "session result");
}

void SoakChecker::checkHostReply(const Outstanding& request, const JsonValue& reply) {
    const std::string what = std::string(messageName(request.kind)) + " (id " + std::to_string(request.id) + ")";
    // Host-bound calls answer with a tool result even when they fail; without one, no fate is
    // taken.
    const std::optional<ToolOutcome> outcome = toolOutcome(member(&reply, "result"));
    if (!outcome) {
        fault("no tool result for " + what);
        return;
    }
    if (expectedFates_.empty()) {
        fault("a host-bound reply without a planned fate: " + what);
        return;
    }
    // The fate is consumed in order even when the answer turns out wrong.
    const HostFate fate = expectedFates_.front();
    expectedFates_.pop_front();
    // exchange clears the flag on every host-bound reply, so the exemption covers only the first
    // one after an idle close, and only if that reply is an error.
    if (std::exchange(idleCloseSinceLastHostReply_, false) && outcome->isError) {
        if (startsWith(outcome->text, "write() failed (errno ")) {
            // The host never received this request, so its fate is handed back through
            // takeUntakenFate for the host to drop; a second one before that call replaces it.
            untakenFate_ = fate;
            count("tool error: write failed after an idle close");
            return;
        }
        if (outcome->text == "Host MCPBridge closed the connection.") {
            untakenFate_ = fate;
            count("tool error: connection closed after an idle close");
            return;
        }
    }
    const std::string_view kind = answerUnderFate(fate, *outcome);
    if (kind.empty()) {
        fault("wrong answer to " + what + " under fate \"" + std::string(fateName(fate.kind)) + "\" " +
              std::to_string(fate.number) + ": " + (outcome->isError ? "error " : "result ") +
              outcome->text.substr(0, 200));
        resynchronise(fate, *outcome);
        return;
    }
    // Kept for takeAnsweredStall; a later stall overwrites one that has not been taken yet.
    if (fate.kind == HostFateKind::stallNoAnswer || fate.kind == HostFateKind::stallLateAnswer) answeredStall_ = fate;
    count(kind);
}

// After a wrong answer whose marker names another fate, line the expected
// fates up with the host's again, so one fault does not make every later
// answer look wrong too.
void SoakChecker::resynchronise(const HostFate& expected, const ToolOutcome& outcome) {
    // Without a marker there is nothing to align on, and the fates stay as they are.
    const std::optional<std::uint64_t> marked = markedFate(outcome.text);
    if (!marked) return;
    // If the marker is below the expected number, as when 9 is expected and the text is marked 8,
    // fate 9 goes back to the front. Otherwise every fate up to the marker is dropped: with 9
    // expected and a marker of 11, fates 10 and 11 go and 12 is due next.
    if (*marked < expected.number) {
        expectedFates_.push_front(expected); // the host is behind: it has not taken this fate yet
        return;
    }
    while (!expectedFates_.empty() && expectedFates_.front().number <= *marked) expectedFates_.pop_front();
}

} // namespace ombrix::soak
