#include "server/ToolCatalog.h"

#include "server/OmbrixServer.h"
#include "server/ToolArguments.h"
#include "server/ToolTexts.h"

#include <string>

namespace ombrix {
namespace {

using Type = ToolValueType;
using Call = boost::asio::awaitable<ToolOutput>;
using Server = OmbrixServer;
using Context = McpRequestContext;
using Arguments = ToolArguments;
namespace texts = parameterTexts;

constexpr McpToolHints readOnly{true, false, false, false};
constexpr McpToolHints readOnlyIdempotent{true, false, true, false};
constexpr McpToolHints destructive{false, true, false, false};

ToolParameter required(std::string_view name, Type type, std::string_view description) {
    return {name, type, true, std::nullopt, description};
}

ToolParameter optional(std::string_view name, Type type, std::string_view description) {
    return {name, type, false, std::nullopt, description};
}

ToolParameter defaulted(std::string_view name, bool value, std::string_view description) {
    return {name, Type::boolean, false, JsonValue::boolean(value), description};
}

ToolParameter defaulted(std::string_view name, const char* value, std::string_view description) {
    return {name, Type::string, false, JsonValue::string(value), description};
}

std::vector<ToolEntry> buildCatalog() {
    return {
        {"ping_host", "pingHost", pingHostDescription, readOnlyIdempotent, {},
         [](Server& server, const Context& context, const Arguments&) -> Call {
             co_return ToolOutput::text(co_await server.pingHost(context));
         }},
        {"list_targets", "listTargets", listTargetsDescription, readOnlyIdempotent, {},
         [](Server& server, const Context& context, const Arguments&) -> Call {
             co_return ToolOutput::list(co_await server.listTargets(context));
         }},
        {"get_hierarchy", "getHierarchy", getHierarchyDescription, readOnly,
         {
             required("targetIdentifier", Type::string, texts::getHierarchy::targetIdentifier),
             optional("rootObjectIdentifier", Type::string, texts::getHierarchy::rootObjectIdentifier),
             optional("depth", Type::integer, texts::getHierarchy::depth),
             defaulted("includeLayoutGuides", false, texts::getHierarchy::includeLayoutGuides),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::list(co_await server.getHierarchy(
                 context, arguments.string("targetIdentifier"), arguments.optionalString("rootObjectIdentifier"),
                 arguments.optionalInteger("depth"), arguments.boolean("includeLayoutGuides")));
         }},
        {"find_views", "findViews", findViewsDescription, readOnlyIdempotent,
         {
             required("targetIdentifier", Type::string, texts::findViews::targetIdentifier),
             required("query", Type::string, texts::findViews::query),
             optional("matchFields", Type::stringList, texts::findViews::matchFields),
             optional("rootObjectIdentifier", Type::string, texts::findViews::rootObjectIdentifier),
             defaulted("includeHidden", true, texts::findViews::includeHidden),
             optional("limit", Type::integer, texts::findViews::limit),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(co_await server.findViews(
                 context, arguments.string("targetIdentifier"), arguments.string("query"),
                 arguments.optionalStringList("matchFields"), arguments.optionalString("rootObjectIdentifier"),
                 arguments.boolean("includeHidden"), arguments.optionalInteger("limit")));
         }},
        {"read_attributes", "readAttributes", readAttributesDescription, readOnly,
         {
             required("targetIdentifier", Type::string, texts::readAttributes::targetIdentifier),
             required("objectIdentifier", Type::string, texts::readAttributes::objectIdentifier),
             defaulted("includeUserCustom", true, texts::readAttributes::includeUserCustom),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(co_await server.readAttributes(
                 context, arguments.string("targetIdentifier"), arguments.string("objectIdentifier"),
                 arguments.boolean("includeUserCustom")));
         }},
        {"read_view_details", "readViewDetails", readViewDetailsDescription, readOnly,
         {
             required("targetIdentifier", Type::string, texts::readViewDetails::targetIdentifier),
             required("objectIdentifiers", Type::stringList, texts::readViewDetails::objectIdentifiers),
             defaulted("includeUserCustom", true, texts::readViewDetails::includeUserCustom),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(co_await server.readViewDetails(
                 context, arguments.string("targetIdentifier"), arguments.stringList("objectIdentifiers"),
                 arguments.boolean("includeUserCustom")));
         }},
        {"take_screenshot", "takeScreenshot", takeScreenshotDescription, readOnly,
         {
             required("targetIdentifier", Type::string, texts::takeScreenshot::targetIdentifier),
             optional("objectIdentifier", Type::string, texts::takeScreenshot::objectIdentifier),
             defaulted("mode", "group", texts::takeScreenshot::mode),
             optional("maximumPixelDimension", Type::integer, texts::takeScreenshot::maximumPixelDimension),
             defaulted("acknowledgeSecureContent", false, texts::takeScreenshot::acknowledgeSecureContent),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::image(co_await server.takeScreenshot(
                 context, arguments.string("targetIdentifier"), arguments.optionalString("objectIdentifier"),
                 arguments.string("mode"), arguments.optionalInteger("maximumPixelDimension"),
                 arguments.boolean("acknowledgeSecureContent")));
         }},
        {"list_class_methods", "listClassMethods", listClassMethodsDescription, readOnlyIdempotent,
         {
             required("targetIdentifier", Type::string, texts::listClassMethods::targetIdentifier),
             optional("objectIdentifier", Type::string, texts::listClassMethods::objectIdentifier),
             optional("className", Type::string, texts::listClassMethods::className),
             defaulted("includeArguments", false, texts::listClassMethods::includeArguments),
             optional("nameFilter", Type::string, texts::listClassMethods::nameFilter),
             optional("limit", Type::integer, texts::listClassMethods::limit),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(co_await server.listClassMethods(
                 context, arguments.string("targetIdentifier"), arguments.optionalString("objectIdentifier"),
                 arguments.optionalString("className"), arguments.boolean("includeArguments"),
                 arguments.optionalString("nameFilter"), arguments.optionalInteger("limit")));
         }},
        {"refresh_hierarchy", "refreshHierarchy", refreshHierarchyDescription, std::nullopt,
         {
             required("targetIdentifier", Type::string, texts::refreshHierarchy::targetIdentifier),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(co_await server.refreshHierarchy(context, arguments.string("targetIdentifier")));
         }},
        {"capture_snapshot", "captureSnapshot", captureSnapshotDescription, std::nullopt,
         {
             required("targetIdentifier", Type::string, texts::captureSnapshot::targetIdentifier),
             optional("label", Type::string, texts::captureSnapshot::label),
             defaulted("refreshFirst", true, texts::captureSnapshot::refreshFirst),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(co_await server.captureSnapshot(
                 context, arguments.string("targetIdentifier"), arguments.optionalString("label"),
                 arguments.boolean("refreshFirst")));
         }},
        {"list_snapshots", "listSnapshots", listSnapshotsDescription, readOnlyIdempotent,
         {
             optional("targetIdentifier", Type::string, texts::listSnapshots::targetIdentifier),
         },
         [](Server& server, const Context&, const Arguments& arguments) -> Call {
             co_return ToolOutput::list(server.listSnapshots(arguments.optionalString("targetIdentifier")));
         }},
        {"drop_snapshot", "dropSnapshot", dropSnapshotDescription, std::nullopt,
         {
             optional("snapshotIdentifier", Type::string, texts::dropSnapshot::snapshotIdentifier),
             optional("targetIdentifier", Type::string, texts::dropSnapshot::targetIdentifier),
         },
         [](Server& server, const Context&, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(server.dropSnapshot(arguments.optionalString("snapshotIdentifier"),
                                                              arguments.optionalString("targetIdentifier")));
         }},
        {"diff_snapshots", "diffSnapshots", diffSnapshotsDescription, readOnlyIdempotent,
         {
             required("baseSnapshotIdentifier", Type::string, texts::diffSnapshots::baseSnapshotIdentifier),
             required("headSnapshotIdentifier", Type::string, texts::diffSnapshots::headSnapshotIdentifier),
             optional("scopeObjectIdentifier", Type::string, texts::diffSnapshots::scopeObjectIdentifier),
             optional("fields", Type::stringList, texts::diffSnapshots::fields),
             optional("frameTolerance", Type::floatingPoint, texts::diffSnapshots::frameTolerance),
             optional("limitPerCategory", Type::integer, texts::diffSnapshots::limitPerCategory),
         },
         [](Server& server, const Context&, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(server.diffSnapshots(
                 arguments.string("baseSnapshotIdentifier"), arguments.string("headSnapshotIdentifier"),
                 arguments.optionalString("scopeObjectIdentifier"), arguments.optionalStringList("fields"),
                 arguments.optionalDouble("frameTolerance"), arguments.optionalInteger("limitPerCategory")));
         }},
        {"invoke_method", "invokeMethod", invokeMethodDescription, destructive,
         {
             required("targetIdentifier", Type::string, texts::invokeMethod::targetIdentifier),
             required("objectIdentifier", Type::string, texts::invokeMethod::objectIdentifier),
             required("selector", Type::string, texts::invokeMethod::selector),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(co_await server.invokeMethod(
                 context, arguments.string("targetIdentifier"), arguments.string("objectIdentifier"),
                 arguments.string("selector")));
         }},
        {"modify_attribute", "modifyAttribute", modifyAttributeDescription, destructive,
         {
             required("targetIdentifier", Type::string, texts::modifyAttribute::targetIdentifier),
             required("objectIdentifier", Type::string, texts::modifyAttribute::objectIdentifier),
             required("attributeIdentifier", Type::string, texts::modifyAttribute::attributeIdentifier),
             required("value", Type::attributeValueInput, texts::modifyAttribute::value),
         },
         [](Server& server, const Context& context, const Arguments& arguments) -> Call {
             co_return ToolOutput::record(co_await server.modifyAttribute(
                 context, arguments.string("targetIdentifier"), arguments.string("objectIdentifier"),
                 arguments.string("attributeIdentifier"), arguments.attributeValueInput("value")));
         }},
    };
}

McpToolParameter describeParameter(const ToolParameter& parameter) {
    McpToolParameter described;
    described.name = std::string(parameter.name);
    described.type = listedType(parameter.valueType);
    if (parameter.valueType == Type::stringList) {
        described.itemType = McpSchemaType::string;
    }
    described.description = std::string(parameter.description);
    described.defaultValue = parameter.declaredDefault;
    described.required = parameter.required;
    return described;
}

} // namespace

const std::vector<ToolEntry>& toolCatalog() {
    static const std::vector<ToolEntry> catalog = buildCatalog();
    return catalog;
}

const ToolEntry* findTool(std::string_view exposedName) {
    for (const ToolEntry& entry : toolCatalog()) {
        if (entry.exposedName == exposedName) {
            return &entry;
        }
    }
    return nullptr;
}

const ToolEntry* findToolByMethodName(std::string_view methodName) {
    for (const ToolEntry& entry : toolCatalog()) {
        if (entry.methodName == methodName) {
            return &entry;
        }
    }
    return nullptr;
}

McpSchemaType listedType(ToolValueType type) {
    switch (type) {
    case Type::string: return McpSchemaType::string;
    case Type::integer:
    case Type::floatingPoint: return McpSchemaType::number;
    case Type::boolean: return McpSchemaType::boolean;
    case Type::stringList: return McpSchemaType::array;
    case Type::attributeValueInput: return McpSchemaType::string;
    }
    return McpSchemaType::string;
}

std::vector<McpToolDescription> toolDescriptions(const std::vector<ToolEntry>& catalog) {
    std::vector<McpToolDescription> descriptions;
    descriptions.reserve(catalog.size());
    for (const ToolEntry& entry : catalog) {
        McpToolDescription description;
        description.name = std::string(entry.exposedName);
        description.description = std::string(entry.description);
        description.hints = entry.hints;
        for (const ToolParameter& parameter : entry.parameters) {
            description.parameters.push_back(describeParameter(parameter));
        }
        descriptions.push_back(std::move(description));
    }
    return descriptions;
}

} // namespace ombrix
