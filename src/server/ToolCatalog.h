// The fifteen tools, each declared once: exposed name, method name, text, hints,
// parameters and the function that runs it. tools/list is written from this
// table, and the argument reading and dispatch of tools/call read the same table.
#pragma once

#include "mcp/McpRequestContext.h"
#include "mcp/McpToolDescription.h"
#include "server/ToolOutput.h"
#include "server/ToolParameter.h"

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace ombrix {

class OmbrixServer;
class ToolArguments;

/// Runs one tool: takes the arguments already read by the catalog's parameter
/// list, calls the server's method with them and shapes what it returns.
using ToolFunction = boost::asio::awaitable<ToolOutput> (*)(OmbrixServer& server, const McpRequestContext& context,
                                                            const ToolArguments& arguments);

struct ToolEntry {
    /// The snake_case name clients call the tool by.
    std::string_view exposedName;
    /// The server operation's name; never callable, but recognised (see dispatch).
    std::string_view methodName;
    std::string_view description;
    /// Absent: no hints at all.
    std::optional<McpToolHints> hints;
    /// In the method's parameter order.
    std::vector<ToolParameter> parameters;
    ToolFunction function;
};

/// The catalog, in catalog order. Built once; never changes.
[[nodiscard]] const std::vector<ToolEntry>& toolCatalog();

/// The entry whose exposed name is exactly `name`, or nullptr.
[[nodiscard]] const ToolEntry* findTool(std::string_view exposedName);

/// The entry whose method name is exactly `name` (`getHierarchy`), or nullptr.
[[nodiscard]] const ToolEntry* findToolByMethodName(std::string_view methodName);

/// The JSON Schema type listed for a value type: every number is "number", a
/// list "array", and whatever is neither text, number, flag nor list "string".
[[nodiscard]] McpSchemaType listedType(ToolValueType type);

/// The catalog as the session layer lists it.
[[nodiscard]] std::vector<McpToolDescription> toolDescriptions(const std::vector<ToolEntry>& catalog);

} // namespace ombrix
