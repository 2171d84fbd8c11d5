// How long a test waits for what it expects before it fails instead of hanging.
// Only a guard: a passing test goes on as soon as the event comes, and a
// sanitizer build on a machine busy with other work can take many times longer
// than on a quiet one.
#pragma once

#include <chrono>

namespace ombrix::testSupport {

inline constexpr std::chrono::seconds hangGuard{30};

} // namespace ombrix::testSupport
