// Decides, for one host event, which of the server's resources it changed, so
// that a subscribed client can be told. Pure and synchronous: no state, no I/O,
// no logging, nothing can fail.
#pragma once

#include "core/bridge/MCPBridgeFrame.h"

#include <string>
#include <string_view>
#include <vector>

namespace ombrix::ResourceUpdateRouter {

/// The host event topics the server knows, each spelled once.
namespace Topic {
/// A target app attached to the host.
inline constexpr std::string_view targetsAttached = "targets.attached";
/// A target app detached.
inline constexpr std::string_view targetsDetached = "targets.detached";
/// A target app lost its connection.
inline constexpr std::string_view targetsDisconnected = "targets.disconnected";
/// The host re-fetched one target's view tree.
inline constexpr std::string_view hierarchyReloaded = "hierarchy.reloaded";
/// Known, but changes no resource.
inline constexpr std::string_view capabilitiesSwiftUIDetected = "capabilities.swiftUIDetected";
} // namespace Topic

/// The URIs of the resources whose contents the event changed: empty or one.
/// Topics match by exact text. The three target topics give the targets URI
/// whatever the payload. "hierarchy.reloaded" gives the hierarchy URI of the
/// payload's string "targetIdentifier", unless the payload's "initiator" is the
/// string "agent" (the agent caused the reload and already knows). Any other
/// topic, or a reload without a string identifier, gives nothing.
std::vector<std::string> resourceURIs(const MCPBridgeEvent& event);

} // namespace ombrix::ResourceUpdateRouter
