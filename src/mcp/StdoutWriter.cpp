/*
 * Serialises each message with JsonWriter in stdoutLineStyle, then writes the text plus a line
 * feed until every byte is taken. A partial write advances the pointer, EINTR retries, EAGAIN
 * waits in poll for writability, and any other error throws std::system_error carrying errno.
 */
#include "mcp/StdoutWriter.h"

#include "core/json/JsonWriter.h"

#include <cerrno>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace ombrix::mcp {
namespace {

// A parent may have handed us a non-blocking descriptor: wait until it takes more.
void waitUntilWritable(int fileDescriptor) {
    pollfd entry{fileDescriptor, POLLOUT, 0};
    // Retries only on EINTR; when poll fails for another reason it returns, and writeLine tries
    // the write again.
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {}
}

} // namespace

StdoutWriter::StdoutWriter(int fileDescriptor) : fileDescriptor_(fileDescriptor) {}

void StdoutWriter::write(const JsonValue& message) {
    std::string text;
    JsonWriter writer(text, stdoutLineStyle);
    writer.value(message);
    writeLine(std::move(text));
}

void StdoutWriter::writeLine(std::string line) {
    line.push_back('\n');
    const char* next = line.data();
    std::size_t remaining = line.size();
    while (remaining > 0) {
        const ssize_t written = ::write(fileDescriptor_, next, remaining);
        if (written >= 0) {
            next += written;
            remaining -= static_cast<std::size_t>(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitUntilWritable(fileDescriptor_);
        } else if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "Writing to standard output failed");
        }
    }
}

} // namespace ombrix::mcp
