#include "core/log/LogSink.h"

#include "core/log/BackgroundLineWriter.h"

#include <unistd.h>

namespace ombrix {

LogSink standardErrorSink() {
    // Made on first use, after start-up has made sure descriptor 2 is open;
    // destroyed at exit, which drains it for as long as standard error is read.
    static const BackgroundLineWriter standardError(STDERR_FILENO);
    return standardError.sink();
}

} // namespace ombrix
