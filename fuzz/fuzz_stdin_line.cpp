// The server as an MCP client drives it: the input is what arrives on standard
// input (one or more lines), served by the real stdio transport, session and
// server, with the host not running (its socket path names a file that does
// not exist). Checked: every line written is one whole JSON-RPC message (or
// batch) that reads back; every reply names a request that was sent; no input
// line gets more than one reply line; no line fails in a way the transport did
// not expect, and no reply is lost because it could not be written. Lines are
// bounded at 4 KiB (above every seed's line, within the fuzzer's reach), so a
// line past the bound is skipped with a log line and the next one answered.
//
// The first byte chooses how the session starts, so that half the inputs reach
// the tools without having to find the initialize request themselves:
//   '0' (any byte = 0 mod 4): uninitialised;
//   '1': initialised with 2025-11-25;  '2': with 2025-03-26 (batches allowed);
//   '3': with 2025-06-18.
// The seed files put that byte on a line of its own, which the transport then
// reads as an empty line and skips.
#include "FuzzSupport.h"

#include "core/bridge/HostClient.h"
#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/log/Logger.h"
#include "mcp/StdioTransport.h"
#include "server/OmbrixServer.h"

#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ombrix;
using fuzzing::fail;

constexpr std::size_t maximumLineLength = 4096;

constexpr std::array<std::string_view, 4> sessionStarts{
    "",
    R"({"jsonrpc":"2.0","id":"start","method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"fuzz","version":"1"}}})"
    "\n",
    R"({"jsonrpc":"2.0","id":"start","method":"initialize","params":{"protocolVersion":"2025-03-26","capabilities":{},"clientInfo":{"name":"fuzz","version":"1"}}})"
    "\n",
    R"({"jsonrpc":"2.0","id":"start","method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"fuzz","version":"1"}}})"
    "\n",
};

// A directory of our own, removed at exit, that holds no socket: connecting
// fails at once.
struct TemporaryDirectory {
    std::string path;
    TemporaryDirectory() : path((std::filesystem::temp_directory_path() / "ombrix-fuzz-XXXXXX").string()) {
        if (::mkdtemp(path.data()) == nullptr) {
            fail("cannot make a temporary directory");
        }
    }
    ~TemporaryDirectory() { std::filesystem::remove_all(path); }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
};

const std::string& absentSocketPath() {
    static const TemporaryDirectory directory;
    static const std::string path = directory.path + "/absent.sock";
    return path;
}

// An anonymous in-memory file holding `bytes`, positioned at its start.
int memoryFileWith(std::string_view bytes) {
    const int descriptor = ::memfd_create("ombrix-fuzz", 0);
    if (descriptor < 0) {
        fail("memfd_create failed");
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count <= 0) {
            fail("cannot fill the input file");
        }
        written += static_cast<std::size_t>(count);
    }
    ::lseek(descriptor, 0, SEEK_SET);
    return descriptor;
}

std::string contentsOf(int descriptor) {
    std::string bytes;
    ::lseek(descriptor, 0, SEEK_SET);
    char chunk[65536];
    ssize_t count = 0;
    while ((count = ::read(descriptor, chunk, sizeof chunk)) > 0) {
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
    return bytes;
}

bool isMessage(const JsonValue& value) {
    if (!value.isObject()) {
        return false;
    }
    const JsonValue* version = value.asObject().find("jsonrpc");
    return version != nullptr && version->isString() && version->asString() == "2.0";
}

// The identifiers of the requests on the input, as JSON text (1 and "1" differ).
// Strings and integers count, and numbers written otherwise as the whole number
// their text writes (1.0 as 1, 9007199254740993.0 as itself, not the double it
// reads as).
std::set<std::string> sentIdentifiers(std::string_view input) {
    std::set<std::string> identifiers;
    const auto note = [&identifiers](const JsonValue& message) {
        const JsonValue* id = message.isObject() ? message.asObject().find("id") : nullptr;
        if (id != nullptr && (id->isString() || id->isInteger())) {
            identifiers.insert(toJsonText(*id));
        } else if (id != nullptr && id->isDouble() &&
                   id->writtenWholeNumber().range == WrittenWholeNumber::Range::signed64) {
            identifiers.insert(std::to_string(id->writtenWholeNumber().signedValue));
        }
    };
    std::size_t start = 0;
    while (start < input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        std::string_view text = input.substr(start, end - start);
        if (text.starts_with("\xEF\xBB\xBF")) {
            text.remove_prefix(3); // the session skips a byte order mark
        }
        try {
            const JsonValue line = parseJson(text);
            if (line.isArray()) {
                std::for_each(line.asArray().begin(), line.asArray().end(), note);
            } else {
                note(line);
            }
        } catch (const DecodingError&) {}
        start = end + 1;
    }
    return identifiers;
}

std::size_t countLines(std::string_view input) {
    const auto lineFeeds = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n'));
    return lineFeeds + (input.empty() || input.back() == '\n' ? 0 : 1);
}

// A reply names a request that was sent; notifications and the batch refusal name none.
bool answersSentRequest(const JsonValue& message, const std::set<std::string>& sent) {
    const JsonValue* id = message.asObject().find("id");
    return id == nullptr || sent.contains(toJsonText(*id));
}

// Every write is one line holding one message, or a batch of two or more.
void checkOutput(std::string_view output, std::string_view input) {
    if (!output.empty() && output.back() != '\n') {
        fail("standard output ends inside a line");
    }
    const std::set<std::string> sent = sentIdentifiers(input);
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = output.find('\n', start);
        const std::string_view line = output.substr(start, end - start);
        start = end + 1;
        ++lines;
        JsonValue message;
        try {
            message = parseJson(line);
        } catch (const DecodingError& error) {
            fail(std::string("a written line is not JSON: ") + error.what() + "\n" + std::string(line));
        }
        const bool batch = message.isArray() && message.asArray().size() >= 2 &&
                           std::all_of(message.asArray().begin(), message.asArray().end(), isMessage);
        if (!batch && !isMessage(message)) {
            fail("a written line is not a JSON-RPC message or batch: " + std::string(line));
        }
        const bool answersSent =
            batch ? std::all_of(message.asArray().begin(), message.asArray().end(),
                                [&sent](const JsonValue& reply) { return answersSentRequest(reply, sent); })
                  : answersSentRequest(message, sent);
        if (!answersSent) {
            fail("a reply names a request identifier that was never sent: " + std::string(line));
        }
    }
    // Without a host no event can cause a notification: each line written
    // answers one line read.
    if (lines > countLines(input)) {
        fail("more lines written than read");
    }
}

// The transport logs a line it could not read and goes on: that is normal.
// Replies that could not be written, or failures it did not expect, are not.
void checkErrorLog(std::string_view message) {
    constexpr std::string_view prefix = "Error handling stdio message: ";
    constexpr std::array<std::string_view, 3> faults{"unexpected failure", "Cannot write the number",
                                                     "integer beyond the signed 64-bit range"};
    if (!message.starts_with(prefix)) {
        fail("the transport logged an unknown line: " + std::string(message));
    }
    const std::string_view description = message.substr(prefix.size());
    for (std::string_view fault : faults) {
        if (description.starts_with(fault)) {
            fail("the transport logged a fault: " + std::string(message));
        }
    }
}

void serve(std::string_view input) {
    const int inputFile = memoryFileWith(input);
    const int outputFile = memoryFileWith({});
    {
        boost::asio::io_context context;
        const HostClient::Configuration configuration{absentSocketPath(), 1.0};
        auto hostClient = std::make_unique<HostClient>(context.get_executor(), configuration,
                                                       Logger("fuzz.mcp.host-client", [](std::string_view) {}));
        OmbrixServer server(std::move(hostClient));
        mcp::StdioTransport transport(context, server, checkErrorLog, inputFile, outputFile, maximumLineLength);
        transport.run();
    }
    checkOutput(contentsOf(outputFile), input);
    ::close(inputFile);
    ::close(outputFile);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mcp::prepareStandardStreams();
    absentSocketPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view start = sessionStarts[data[0] % sessionStarts.size()];
    std::string input(start);
    input.append(fuzzing::textOf(data + 1, size - 1));
    serve(input);
    return 0;
}
