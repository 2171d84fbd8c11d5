// The MCP protocol versions this session layer speaks, and what differs between them.
#pragma once

#include "mcp/JsonRpcMessage.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix::mcp {

namespace ProtocolVersion {

inline constexpr std::string_view v2025_11_25 = "2025-11-25";
inline constexpr std::string_view v2025_06_18 = "2025-06-18";
inline constexpr std::string_view v2025_03_26 = "2025-03-26";
/// Never negotiated: honoured only as a per-request marker.
inline constexpr std::string_view v2026_07_28 = "2026-07-28";

/// The versions offered at initialize, latest first.
inline constexpr std::array<std::string_view, 3> offered{v2025_11_25, v2025_06_18, v2025_03_26};
/// Answered when the client asks for a version not offered, or none.
inline constexpr std::string_view fallback = v2025_11_25;

[[nodiscard]] bool isOffered(std::string_view version);
/// Offered, or the marker-only version.
[[nodiscard]] bool isKnown(std::string_view version);
[[nodiscard]] bool allowsBatches(std::string_view version);
/// Whether tool results may carry "structuredContent" under this version.
[[nodiscard]] bool carriesStructuredContent(std::string_view version);

/// The per-request marker: params._meta["io.modelcontextprotocol/protocolVersion"]
/// when it is a string.
[[nodiscard]] std::optional<std::string> marker(const JsonRpcMessage& message);

} // namespace ProtocolVersion

} // namespace ombrix::mcp
