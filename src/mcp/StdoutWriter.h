// The one writer of standard output. Every reply and notification goes through
// it on the event-loop thread, so messages never interleave.
#pragma once

#include "core/json/JsonValue.h"

#include <string>

namespace ombrix::mcp {

class StdoutWriter {
public:
    explicit StdoutWriter(int fileDescriptor);

    /// Writes the message as one line of compact JSON with sorted keys and "/"
    /// unescaped, in one write(2) (continued only if the kernel takes part of it).
    /// Throws `JsonWriteError` when the message has no JSON form (nothing is
    /// written then) and `std::system_error` when the write fails.
    void write(const JsonValue& message);

    /// Writes `line` followed by a line feed, as above.
    void writeLine(std::string line);

private:
    int fileDescriptor_;
};

} // namespace ombrix::mcp
