// The server's two MCP resources, each declared once: its URI template, texts,
// the parameter rows of its argument struct and the function that produces its
// contents. resources/list, resources/templates/list and resources/read all
// read this table.
#pragma once

#include "mcp/ResourceTypes.h"
#include "mcp/UriTemplate.h"
#include "server/BoundFunction.h"
#include "server/ToolParameter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

struct ResourceEntry {
    /// A parameterless entry's template is its one concrete URI.
    std::vector<mcp::UriTemplate> uriTemplates;
    std::string_view name;
    std::string_view description;
    /// One per template variable, read like tool arguments.
    std::vector<ToolParameter> parameters;
    std::optional<std::string_view> mimeType;
    /// Asks the host afresh and returns the contents' text.
    BoundFunction<std::string> function;
};

/// The targets resource, then the hierarchy resource. Built once; never changes.
[[nodiscard]] const std::vector<ResourceEntry>& resourceCatalog();

/// The entries without parameters, one resource per URI, in catalog order.
[[nodiscard]] std::vector<mcp::Resource> fixedResources(const std::vector<ResourceEntry>& catalog);

/// One template per URI template of every entry with parameters, in catalog order.
[[nodiscard]] std::vector<mcp::ResourceTemplate> resourceTemplates(const std::vector<ResourceEntry>& catalog);

} // namespace ombrix
