// Where finished log lines go. Standard error in the product; tests swap in a
// sink that keeps the lines so they can be checked.
#pragma once

#include <functional>
#include <string_view>

namespace ombrix {

/// Receives one complete line, line feed included. Must be safe to call from any thread.
using LogSink = std::function<void(std::string_view line)>;

/// Writes each line to standard error with a single write(2), so lines from
/// different threads or processes never interleave mid-line.
LogSink standardErrorSink();

} // namespace ombrix
