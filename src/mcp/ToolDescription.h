// How a server describes its tools to the session layer, and the writing of
// those descriptions as the tools/list result.
#pragma once

#include "core/json/JsonValue.h"

#include <optional>
#include <string>
#include <vector>

namespace ombrix::mcp {

/// The JSON Schema "type" listed for a parameter.
enum class SchemaType { string, number, boolean, array };

struct ToolParameter {
    std::string name;
    SchemaType type = SchemaType::string;
    /// The element type of an array parameter; its schema carries no description.
    std::optional<SchemaType> itemType;
    std::optional<std::string> description;
    /// Listed as "default" when present.
    std::optional<JsonValue> defaultValue;
    bool required = false;
};

/// Behaviour hints; each one set is listed as true, the others are left out.
struct ToolHints {
    bool readOnly = false;
    bool destructive = false;
    bool idempotent = false;
    bool openWorld = false;
};

struct ToolDescription {
    std::string name;
    std::optional<std::string> description;
    std::vector<ToolParameter> parameters;
    /// Absent: no "annotations" member at all.
    std::optional<ToolHints> hints;
};

/// One tool object of the tools/list result: "name", "description",
/// "inputSchema" and, for a tool with hints, "annotations".
[[nodiscard]] JsonValue toolDescriptionToJson(const ToolDescription& tool);

/// The whole tools/list result: {"tools": [...]} in the order given.
[[nodiscard]] JsonValue toolListResult(const std::vector<ToolDescription>& tools);

} // namespace ombrix::mcp
