// The one text form of an instant the agent sees: ISO 8601, UTC, whole seconds.
#pragma once

#include <chrono>
#include <string>

namespace ombrix {

/// "2025-03-14T09:26:53Z": the instant in UTC with the fraction of a second cut
/// off (rounded down, also before 1970), whatever the machine's time zone.
[[nodiscard]] std::string utcTimestampText(std::chrono::system_clock::time_point instant);

} // namespace ombrix
