/*
 * Turns one 64-bit seed into a stream of JSON-RPC lines for the soak, and into the host's fate for
 * each host-bound request. nextMessage, nextFate and oneIn all draw from the same generator state.
 * The order in which the caller makes these calls is therefore part of the plan, and two runs
 * match only if they interleave the calls alike. nextMessage first draws a kind from a cumulative
 * table, then builds a fixed line for that kind around the caller's id.
 */
#include "soak/SoakPlan.h"

#include <string>

namespace ombrix::soak {

namespace {

// Builds the line by pasting text: method and params go in unescaped, so params must already be
// valid JSON. For example request(7, "ping") gives {"jsonrpc":"2.0","id":7,"method":"ping"}, and
// empty params leave the member out.
std::string request(std::int64_t id, std::string_view method, std::string_view params = {}) {
    std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + std::string(method) + '"';
    if (!params.empty()) line += R"(,"params":)" + std::string(params);
    return line + "}";
}

// Puts a tool name and its JSON arguments text in the params of a tools/call request; with no
// arguments the tool gets an empty object.
std::string toolCall(std::int64_t id, std::string_view tool, std::string_view arguments = "{}") {
    return request(id, "tools/call",
                   R"({"name":")" + std::string(tool) + R"(","arguments":)" + std::string(arguments) + "}");
}

} // namespace

// Advances the state by a fixed step on every call and mixes a copy of it, so each value depends
// only on the seed and on how many draws came before.
std::uint64_t SoakPlan::next() {
    // SplitMix64: small, fast and the same everywhere.
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

// In ten thousandths: 85% host-bound tool calls, 14% requests the session
// answers alone, 1% lines that get no reply.
MessageKind SoakPlan::drawKind() {
    struct Share {
        std::uint64_t upTo;
        MessageKind kind;
    };
    static constexpr Share shares[] = {
        {4000, MessageKind::pingHost},           {6500, MessageKind::listTargets},
        {8500, MessageKind::invokeMethod},       {9000, MessageKind::ping},
        {9030, MessageKind::toolsList},          {9250, MessageKind::listSnapshots},
        {9400, MessageKind::completion},         {9500, MessageKind::setLevel},
        {9550, MessageKind::invalidLevel},       {9650, MessageKind::promptsList},
        {9700, MessageKind::templatesList},      {9800, MessageKind::unknownMethod},
        {9900, MessageKind::unknownTool},        {9930, MessageKind::initializedNotification},
        {9970, MessageKind::cancelNotification},
    };
    // The bounds are cumulative and each kind's share is its bound minus the one before. A roll of
    // 8700 passes 4000, 6500 and 8500 and stops at 9000, giving ping.
    const std::uint64_t roll = below(10000);
    for (const Share& share : shares) {
        if (roll < share.upTo) return share.kind;
    }
    // Only rolls 9970 to 9999 reach this line, the last 0.3%.
    return MessageKind::undecodableLine;
}

SoakMessage SoakPlan::nextMessage(std::int64_t id) {
    SoakMessage message;
    message.kind = drawKind();
    message.id = id;
    switch (message.kind) {
    case MessageKind::pingHost: message.line = toolCall(id, "ping_host"); break;
    case MessageKind::listTargets: message.line = toolCall(id, "list_targets"); break;
    case MessageKind::invokeMethod:
        message.line =
            toolCall(id, "invoke_method",
                     R"({"targetIdentifier":"t1","objectIdentifier":"0x600000abc123","selector":"layoutSubviews"})");
        break;
    case MessageKind::ping: message.line = request(id, "ping"); break;
    case MessageKind::toolsList: message.line = request(id, "tools/list"); break;
    case MessageKind::listSnapshots: message.line = toolCall(id, "list_snapshots"); break;
    case MessageKind::completion:
        message.line = request(id, "completion/complete",
                               R"({"ref":{"type":"ref/prompt","name":"p"},"argument":{"name":"a","value":"b"}})");
        break;
    case MessageKind::setLevel: message.line = request(id, "logging/setLevel", R"({"level":"WARNING"})"); break;
    case MessageKind::invalidLevel: message.line = request(id, "logging/setLevel", R"({"level":"verbose"})"); break;
    case MessageKind::promptsList: message.line = request(id, "prompts/list"); break;
    case MessageKind::templatesList: message.line = request(id, "resources/templates/list"); break;
    case MessageKind::unknownMethod: message.line = request(id, "soak/unknown"); break;
    case MessageKind::unknownTool: message.line = toolCall(id, "no_such_tool"); break;
    // Notifications carry no id, so the id passed in goes unused for this kind.
    case MessageKind::initializedNotification:
        message.line = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
        break;
    // For id 42 this line cancels request 41.
    case MessageKind::cancelNotification:
        // Names a request answered already: the server reads one line at a
        // time, so nothing it cancels can still be running.
        message.line = R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":)" +
                       std::to_string(id - 1) + R"(,"reason":"soak"}})";
        break;
    // Stops inside a key name with no closing brace, so the line cannot be parsed as JSON.
    case MessageKind::undecodableLine:
        message.line = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + ",\"meth";
        break;
    }
    return message;
}

// In hundred thousandths: 8% error payloads, 6% garbage before the answer,
// 1% closes without an answer, 1% closes mid-line, 0.025% split answers.
HostFateKind SoakPlan::nextFate() {
    // The thresholds are cumulative like drawKind's: a roll of 15500 is past 8000, 14000 and 15000
    // but below 16000, giving closeMidLine.
    const std::uint64_t roll = below(100000);
    if (roll < 8000) return HostFateKind::errorPayload;
    if (roll < 14000) return HostFateKind::garbageThenAnswer;
    if (roll < 15000) return HostFateKind::closeWithoutAnswer;
    if (roll < 16000) return HostFateKind::closeMidLine;
    if (roll < 16025) return HostFateKind::splitAnswer;
    // Rolls from 16025 up, just under 84% of them, get a plain answer.
    return HostFateKind::answer;
}

} // namespace ombrix::soak
