// The fifteen tools in catalog order. Each tool is declared once, in
// server/tools/Tools.cpp: exposed name, method name, text, hints, the
// parameter rows of its argument struct, and the function that runs it.
// tools/list is written from this table, and tools/call reads the same table.
#pragma once

#include "mcp/RequestContext.h"
#include "mcp/ToolDescription.h"
#include "mcp/ToolResult.h"
#include "server/BoundFunction.h"
#include "server/ToolParameter.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ombrix {

/// What a tool says about itself besides its parameters.
struct ToolHeader {
    /// The snake_case name clients call the tool by.
    std::string_view exposedName;
    /// The server operation's name; never callable, but recognised (see dispatch).
    std::string_view methodName;
    std::string_view description;
    /// Absent: no hints at all.
    std::optional<mcp::ToolHints> hints;
};

struct ToolEntry {
    ToolHeader header;
    /// In the argument struct's declaration order.
    std::vector<ToolParameter> parameters;
    BoundFunction<mcp::ToolResult> function;
};

inline constexpr mcp::ToolHints readOnlyHints{true, false, false, false};
inline constexpr mcp::ToolHints readOnlyIdempotentHints{true, false, true, false};
inline constexpr mcp::ToolHints destructiveHints{false, true, false, false};

/// A tool whose `Run` takes its described argument struct by value, with one
/// parameter row per member of that struct.
template <auto Run, auto... Members> ToolEntry declareTool(ToolHeader header, Parameter<Members>... rows) {
    return {header, declareParameters<binding::ArgumentsOf<Run>>(std::move(rows)...), &binding::readAndRun<Run>};
}

/// The catalog, in catalog order. Built once; never changes.
[[nodiscard]] const std::vector<ToolEntry>& toolCatalog();

/// The entry whose exposed name is exactly `name`, or nullptr.
[[nodiscard]] const ToolEntry* findTool(std::string_view exposedName);

/// The entry whose method name is exactly `name` (`getHierarchy`), or nullptr.
[[nodiscard]] const ToolEntry* findToolByMethodName(std::string_view methodName);

/// The catalog as the session layer lists it.
[[nodiscard]] std::vector<mcp::ToolDescription> toolDescriptions(const std::vector<ToolEntry>& catalog);

} // namespace ombrix
