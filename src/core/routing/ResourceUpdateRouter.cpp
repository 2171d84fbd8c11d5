#include "core/routing/ResourceUpdateRouter.h"

#include "core/routing/ResourceURI.h"

#include <optional>

namespace ombrix::ResourceUpdateRouter {

namespace {

// The payload member under exactly this name when it holds a JSON string;
// absent for a missing payload or member and for any other JSON type.
std::optional<std::string_view> stringMember(const MCPBridgeEvent& event, std::string_view name) {
    const std::string* value = event.payload ? event.payload->findString(name) : nullptr;
    if (value == nullptr) return std::nullopt;
    return std::string_view(*value);
}

std::optional<std::string_view> initiator(const MCPBridgeEvent& event) { return stringMember(event, "initiator"); }

std::optional<std::string_view> targetIdentifier(const MCPBridgeEvent& event) {
    return stringMember(event, "targetIdentifier");
}

} // namespace

std::vector<std::string> resourceURIs(const MCPBridgeEvent& event) {
    const std::string_view topic = event.topic;
    if (topic == Topic::targetsAttached || topic == Topic::targetsDetached || topic == Topic::targetsDisconnected) {
        return {std::string(ResourceURI::targets)};
    }
    if (topic == Topic::hierarchyReloaded) {
        // The agent caused this reload itself; telling it again is noise.
        if (initiator(event) == std::string_view("agent")) return {};
        if (const auto identifier = targetIdentifier(event)) return {ResourceURI::hierarchy(*identifier)};
    }
    return {};
}

} // namespace ombrix::ResourceUpdateRouter
