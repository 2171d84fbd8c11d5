/*
 * Builds the tool catalog once and answers every question about tools from that one static table.
 * findTool and findToolByMethodName search it, toolDescriptions turns it into the listing the
 * session layer writes for tools/list, and toolDescription and parameterDescription look texts up
 * in it. Each ToolParameter becomes an mcp::ToolParameter: its value type is mapped to a JSON
 * Schema type, lists get a string item type, and the name, description, declared default and
 * requiredness are copied. Look-ups are linear scans with exact comparison, and the text look-ups
 * throw std::out_of_range when nothing matches.
 */
#include "server/ToolCatalog.h"

#include "server/ToolTexts.h"
#include "server/tools/Tools.h"

#include <stdexcept>
#include <string>

namespace ombrix {
namespace {

using Type = ToolValueType;

// The JSON Schema type listed for a value type: every number is "number", a
// list "array", and whatever is neither text, number, flag nor list "string".
mcp::SchemaType listedType(ToolValueType type) {
    // Integer and floating point share "number"; the two differ only in how readToolArgument reads
    // them.
    switch (type) {
    case Type::string: return mcp::SchemaType::string;
    case Type::integer:
    case Type::floatingPoint: return mcp::SchemaType::number;
    case Type::boolean: return mcp::SchemaType::boolean;
    case Type::stringList: return mcp::SchemaType::array;
    case Type::attributeValueInput: return mcp::SchemaType::string;
    }
    // Reached only for a value outside the enumerators, which is then listed as "string".
    return mcp::SchemaType::string;
}

mcp::ToolParameter describeParameter(const ToolParameter& parameter) {
    mcp::ToolParameter described;
    described.name = std::string(parameter.name);
    described.type = listedType(parameter.valueType);
    // Lists get the item type "string", matching their std::vector<std::string> members.
    if (parameter.valueType == Type::stringList) {
        described.itemType = mcp::SchemaType::string;
    }
    described.description = std::string(parameter.description);
    // The default is copied as the JsonValue it was declared as, so tools/list shows the same
    // value that readArguments fills in.
    described.defaultValue = parameter.declaredDefault;
    described.required = parameter.required;
    return described;
}

} // namespace

const std::vector<ToolEntry>& toolCatalog() {
    // A function-local static, built on the first call and then reused. Its order is the order of
    // tools/list and the order every look-up scans.
    static const std::vector<ToolEntry> catalog{
        tools::pingHost(),         tools::listTargets(),     tools::getHierarchy(),    tools::findViews(),
        tools::readAttributes(),   tools::readViewDetails(), tools::takeScreenshot(),  tools::listClassMethods(),
        tools::refreshHierarchy(), tools::captureSnapshot(), tools::listSnapshots(),   tools::dropSnapshot(),
        tools::diffSnapshots(),    tools::invokeMethod(),    tools::modifyAttribute(),
    };
    return catalog;
}

// Exact, case-sensitive comparison: "Ping_Host" finds nothing, and the first match in catalog
// order wins.
const ToolEntry* findTool(std::string_view exposedName) {
    for (const ToolEntry& entry : toolCatalog()) {
        if (entry.header.exposedName == exposedName) {
            return &entry;
        }
    }
    return nullptr;
}

// Matches the camelCase method name, e.g. "getHierarchy", never the exposed snake_case one.
const ToolEntry* findToolByMethodName(std::string_view methodName) {
    for (const ToolEntry& entry : toolCatalog()) {
        if (entry.header.methodName == methodName) {
            return &entry;
        }
    }
    return nullptr;
}

std::vector<mcp::ToolDescription> toolDescriptions(const std::vector<ToolEntry>& catalog) {
    std::vector<mcp::ToolDescription> descriptions;
    descriptions.reserve(catalog.size());
    for (const ToolEntry& entry : catalog) {
        mcp::ToolDescription description;
        description.name = std::string(entry.header.exposedName);
        description.description = std::string(entry.header.description);
        description.hints = entry.header.hints;
        for (const ToolParameter& parameter : entry.parameters) {
            description.parameters.push_back(describeParameter(parameter));
        }
        descriptions.push_back(std::move(description));
    }
    return descriptions;
}

std::string_view toolDescription(std::string_view exposedName) {
    const ToolEntry* tool = findTool(exposedName);
    if (tool == nullptr) throw std::out_of_range("no tool " + std::string(exposedName));
    return tool->header.description;
}

std::string_view parameterDescription(std::string_view exposedName, std::string_view name) {
    const ToolEntry* tool = findTool(exposedName);
    if (tool != nullptr) {
        for (const ToolParameter& parameter : tool->parameters) {
            if (parameter.name == name) return parameter.description;
        }
    }
    // Reached when the tool is unknown and also when it has no parameter of that name; the message
    // names both.
    throw std::out_of_range("no parameter " + std::string(name) + " of " + std::string(exposedName));
}

} // namespace ombrix
