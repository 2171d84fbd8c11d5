// The texts an agent reads to choose a tool and call it, read back from the
// catalog: each text sits in its tool's declaration under server/tools/, and
// code that quotes one looks it up here by the tool's exposed name.
#pragma once

#include <string_view>

namespace ombrix {

/// The description of the tool `exposedName`; throws std::out_of_range for an unknown tool.
[[nodiscard]] std::string_view toolDescription(std::string_view exposedName);

/// The description of the tool's parameter `name`; throws std::out_of_range
/// for an unknown tool or parameter.
[[nodiscard]] std::string_view parameterDescription(std::string_view exposedName, std::string_view name);

} // namespace ombrix
