/*
 * Answers version questions by comparing against the header's constants. isOffered searches the
 * offered array, and isKnown also accepts the marker-only version. Both feature tests single out
 * v2025_03_26, the only version that allows batches and the only one without structured content.
 */
#include "mcp/ProtocolVersion.h"

#include <algorithm>

namespace ombrix::mcp::ProtocolVersion {

bool isOffered(std::string_view version) { return std::find(offered.begin(), offered.end(), version) != offered.end(); }

bool isKnown(std::string_view version) { return isOffered(version) || version == v2026_07_28; }

bool allowsBatches(std::string_view version) { return version == v2025_03_26; }

bool carriesStructuredContent(std::string_view version) { return version != v2025_03_26; }

std::optional<std::string> marker(const JsonRpcMessage& message) {
    // Any missing link yields nullopt rather than an error: params that are not an object, no
    // "_meta", a "_meta" that is not an object, or a value that is not a string.
    const JsonValue* meta = message.param("_meta");
    if (meta == nullptr || !meta->isObject()) {
        return std::nullopt;
    }
    const std::string* version = meta->asObject().findString("io.modelcontextprotocol/protocolVersion");
    if (version == nullptr) {
        return std::nullopt;
    }
    return *version;
}

} // namespace ombrix::mcp::ProtocolVersion
