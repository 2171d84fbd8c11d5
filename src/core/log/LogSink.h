// Where finished log lines go. Standard error in the product; tests swap in a
// sink that keeps the lines so they can be checked.
#pragma once

#include <functional>
#include <string_view>

namespace ombrix {

/// Receives one complete line, line feed included. Must be safe to call from any thread.
using LogSink = std::function<void(std::string_view line)>;

/// Queues each line for standard error and returns without waiting on it
/// (see BackgroundLineWriter): a standard error nobody reads costs log lines,
/// never the server's progress. Lines never interleave mid-line.
LogSink standardErrorSink();

} // namespace ombrix
