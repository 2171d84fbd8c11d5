// How a server describes its tools to the session layer, and the writing of
// those descriptions as the tools/list result.
#pragma once

#include "core/json/MCPBridgeJSONValue.h"

#include <optional>
#include <string>
#include <vector>

namespace ombrix {

/// The JSON Schema "type" listed for a parameter.
enum class McpSchemaType { string, number, integer, boolean, array, object };

struct McpToolParameter {
    std::string name;
    McpSchemaType type = McpSchemaType::string;
    /// The element type of an array parameter; its schema carries no description.
    std::optional<McpSchemaType> itemType;
    std::optional<std::string> description;
    /// Listed as "default" when present.
    std::optional<JsonValue> defaultValue;
    bool required = false;
};

/// Behaviour hints; each one set is listed as true, the others are left out.
struct McpToolHints {
    bool readOnly = false;
    bool destructive = false;
    bool idempotent = false;
    bool openWorld = false;
};

struct McpToolDescription {
    std::string name;
    std::optional<std::string> description;
    std::vector<McpToolParameter> parameters;
    /// Absent: no "annotations" member at all.
    std::optional<McpToolHints> hints;
};

/// The "type" text of a schema type.
[[nodiscard]] std::string_view schemaTypeName(McpSchemaType type);

/// One tool object of the tools/list result: "name", "description",
/// "inputSchema" and, for a tool with hints, "annotations".
[[nodiscard]] JsonValue toolDescriptionToJson(const McpToolDescription& tool);

/// The whole tools/list result: {"tools": [...]} in the order given.
[[nodiscard]] JsonValue toolListResult(const std::vector<McpToolDescription>& tools);

} // namespace ombrix
