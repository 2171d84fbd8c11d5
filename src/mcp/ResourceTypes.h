// What a server hands the session layer for the resources/* requests.
#pragma once

#include "core/json/JsonValue.h"

#include <optional>
#include <string>
#include <vector>

namespace ombrix::mcp {

/// One entry of the resources/list result.
struct Resource {
    std::string uri;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> mimeType;
};

/// One entry of the resources/templates/list result.
struct ResourceTemplate {
    std::string uriTemplate;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> mimeType;
};

/// One content item of a resources/read result (text only; no "blob").
struct ResourceContents {
    std::string uri;
    std::optional<std::string> mimeType;
    std::string text;
};

[[nodiscard]] JsonValue resourceListResult(const std::vector<Resource>& resources);
[[nodiscard]] JsonValue resourceTemplateListResult(const std::vector<ResourceTemplate>& templates);
[[nodiscard]] JsonValue resourceReadResult(const std::vector<ResourceContents>& contents);

} // namespace ombrix::mcp
