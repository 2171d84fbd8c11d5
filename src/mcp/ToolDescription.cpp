/*
 * Builds the JSON of the tools list. toolListResult maps each ToolDescription through
 * toolDescriptionToJson, which emits the name, an input schema and, when present, the description
 * and annotations. The input schema is an object schema built from the tool's parameters, each
 * rendered by parameterSchema under its JSON Schema type name.
 */
#include "mcp/ToolDescription.h"

namespace ombrix::mcp {
namespace {

using Members = std::vector<JsonObject::Member>;

std::string_view schemaTypeName(SchemaType type) {
    switch (type) {
    case SchemaType::string: return "string";
    case SchemaType::number: return "number";
    case SchemaType::boolean: return "boolean";
    case SchemaType::array: return "array";
    }
    // Reached only by a value outside the four enumerators, which is then named "string".
    return "string";
}

JsonValue typeOnlySchema(SchemaType type) {
    return JsonValue::object(Members{{"type", JsonValue::string(std::string(schemaTypeName(type)))}});
}

// Members appear in the order type, items, description, default. The items schema holds only a
// type, and the default value is copied as given.
JsonValue parameterSchema(const ToolParameter& parameter) {
    Members schema{{"type", JsonValue::string(std::string(schemaTypeName(parameter.type)))}};
    if (parameter.itemType) {
        schema.emplace_back("items", typeOnlySchema(*parameter.itemType));
    }
    if (parameter.description) {
        schema.emplace_back("description", JsonValue::string(*parameter.description));
    }
    if (parameter.defaultValue) {
        schema.emplace_back("default", *parameter.defaultValue);
    }
    return JsonValue::object(std::move(schema));
}

// A tool without parameters gets a closed, bare schema; one with parameters
// lists them and repeats the tool's description.
JsonValue inputSchema(const ToolDescription& tool) {
    // Without parameters the schema is {"type":"object","additionalProperties":false}; with
    // parameters, additionalProperties is not set.
    Members schema{{"type", JsonValue::string("object")}};
    if (tool.parameters.empty()) {
        schema.emplace_back("additionalProperties", JsonValue::boolean(false));
        return JsonValue::object(std::move(schema));
    }
    // For example, a required string "path" and an optional number "limit" give properties for
    // both and required ["path"]. When no parameter is required, the "required" key is omitted
    // instead of sent as an empty array.
    Members properties;
    JsonArray required;
    for (const ToolParameter& parameter : tool.parameters) {
        properties.emplace_back(parameter.name, parameterSchema(parameter));
        if (parameter.required) {
            required.push_back(JsonValue::string(parameter.name));
        }
    }
    schema.emplace_back("properties", JsonValue::object(std::move(properties)));
    if (!required.empty()) {
        schema.emplace_back("required", JsonValue::array(std::move(required)));
    }
    if (tool.description) {
        schema.emplace_back("description", JsonValue::string(*tool.description));
    }
    return JsonValue::object(std::move(schema));
}

// Only hints set to true appear, each with the value true. Hints that are all false still produce
// an empty annotations object, because toolDescriptionToJson adds it whenever tool.hints exists.
JsonValue annotations(const ToolHints& hints) {
    Members members;
    const auto add = [&members](bool isSet, const char* name) {
        if (isSet) {
            members.emplace_back(name, JsonValue::boolean(true));
        }
    };
    add(hints.readOnly, "readOnlyHint");
    add(hints.destructive, "destructiveHint");
    add(hints.idempotent, "idempotentHint");
    add(hints.openWorld, "openWorldHint");
    return JsonValue::object(std::move(members));
}

} // namespace

JsonValue toolDescriptionToJson(const ToolDescription& tool) {
    Members members{{"name", JsonValue::string(tool.name)}, {"inputSchema", inputSchema(tool)}};
    if (tool.description) {
        members.emplace_back("description", JsonValue::string(*tool.description));
    }
    if (tool.hints) {
        members.emplace_back("annotations", annotations(*tool.hints));
    }
    return JsonValue::object(std::move(members));
}

// One entry per tool, in the given order; an empty vector gives {"tools":[]}.
JsonValue toolListResult(const std::vector<ToolDescription>& tools) {
    JsonArray list;
    list.reserve(tools.size());
    for (const ToolDescription& tool : tools) {
        list.push_back(toolDescriptionToJson(tool));
    }
    return JsonValue::object(Members{{"tools", JsonValue::array(std::move(list))}});
}

} // namespace ombrix::mcp
