// What a server hands the session layer for the resources/* requests.
#pragma once

#include "core/json/MCPBridgeJSONValue.h"

#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// One entry of the resources/list result.
struct McpResource {
    std::string uri;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> mimeType;
};

/// One entry of the resources/templates/list result.
struct McpResourceTemplate {
    std::string uriTemplate;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> mimeType;
};

/// One content item of a resources/read result (text only; no "blob").
struct McpResourceContents {
    std::string uri;
    std::optional<std::string> mimeType;
    std::string text;
};

[[nodiscard]] JsonValue resourceListResult(const std::vector<McpResource>& resources);
[[nodiscard]] JsonValue resourceTemplateListResult(const std::vector<McpResourceTemplate>& templates);
[[nodiscard]] JsonValue resourceReadResult(const std::vector<McpResourceContents>& contents);

} // namespace ombrix
