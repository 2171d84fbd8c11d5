// The messages the soak sends the server: cheap host-bound tool calls, requests
// the session answers alone, and lines that get no reply. `SoakPlan` draws them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix::soak {

enum class MessageKind : std::uint8_t {
    // tools/call of a tool that sends one bridge request
    pingHost,
    listTargets,
    invokeMethod,
    // answered by the server alone
    ping,
    toolsList,
    listSnapshots,
    completion,
    setLevel,
    invalidLevel,
    promptsList,
    templatesList,
    unknownMethod,
    unknownTool,
    // no reply
    initializedNotification,
    cancelNotification,
    undecodableLine,
};

inline constexpr std::size_t messageKindCount = 16;

struct SoakMessage {
    MessageKind kind = MessageKind::ping;
    std::int64_t id = 0; // the JSON-RPC id; unused for lines that get no reply
    std::string line;    // without the line feed
};

[[nodiscard]] constexpr bool isHostBound(MessageKind kind) {
    return kind == MessageKind::pingHost || kind == MessageKind::listTargets || kind == MessageKind::invokeMethod;
}

[[nodiscard]] constexpr bool expectsReply(MessageKind kind) {
    return kind != MessageKind::initializedNotification && kind != MessageKind::cancelNotification &&
           kind != MessageKind::undecodableLine;
}

[[nodiscard]] constexpr std::string_view messageName(MessageKind kind) {
    switch (kind) {
    case MessageKind::pingHost: return "tools/call ping_host";
    case MessageKind::listTargets: return "tools/call list_targets";
    case MessageKind::invokeMethod: return "tools/call invoke_method";
    case MessageKind::ping: return "ping";
    case MessageKind::toolsList: return "tools/list";
    case MessageKind::listSnapshots: return "tools/call list_snapshots";
    case MessageKind::completion: return "completion/complete";
    case MessageKind::setLevel: return "logging/setLevel";
    case MessageKind::invalidLevel: return "logging/setLevel (invalid level)";
    case MessageKind::promptsList: return "prompts/list";
    case MessageKind::templatesList: return "resources/templates/list";
    case MessageKind::unknownMethod: return "unknown method";
    case MessageKind::unknownTool: return "tools/call of an unknown tool";
    case MessageKind::initializedNotification: return "notifications/initialized";
    case MessageKind::cancelNotification: return "notifications/cancelled";
    case MessageKind::undecodableLine: return "undecodable line";
    }
    return "?";
}

} // namespace ombrix::soak
