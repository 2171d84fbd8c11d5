// A small MCP client for end-to-end tests: runs the server binary as a child
// process over pipes, writes lines to it, reads its lines with a timeout, sends
// it signals and collects its exit status and standard error.
#pragma once

#include "support/HangGuard.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace ombrix::testSupport {

class McpStdioClient {
public:
    using Duration = std::chrono::milliseconds;

    /// How a finished child ended.
    struct ExitStatus {
        bool exited = false; // false: killed by `signal`
        int code = 0;
        int signal = 0;
        bool operator==(const ExitStatus&) const = default;
    };

    /// Starts `binary` with `arguments`; `environment` entries are added to (or
    /// replace those of) this process's environment. Unless `readStandardError`,
    /// the child's standard error is a pipe that nobody reads.
    explicit McpStdioClient(std::string binary, std::vector<std::string> arguments = {},
                            std::map<std::string, std::string> environment = {}, bool readStandardError = true);
    /// Kills the child if it still runs.
    ~McpStdioClient();
    McpStdioClient(const McpStdioClient&) = delete;
    McpStdioClient& operator=(const McpStdioClient&) = delete;

    /// Writes `line` and a line feed. Returns false when the child no longer reads.
    bool writeLine(std::string_view line);
    /// Writes bytes as they are.
    bool writeRaw(std::string_view bytes);
    void closeInput();
    /// Stops reading the child's standard output: its writes then fail.
    void closeOutput();

    /// The next line of the child's standard output, or nothing when none
    /// arrives within `timeout` (or output ended).
    std::optional<std::string> readLine(Duration timeout = hangGuard);

    /// Writes a request and returns the next output line.
    std::optional<std::string> request(std::string_view line, Duration timeout = hangGuard);
    /// Sends initialize for `version` and returns the reply line.
    std::optional<std::string> initialize(std::string_view version = "2025-11-25");

    void sendSignal(int signal);
    /// The exit status once the child ends within `timeout`.
    std::optional<ExitStatus> waitForExit(Duration timeout = hangGuard);
    /// True while the child has not ended (checked without waiting).
    bool isRunning();
    /// The child's process id (for reading its /proc entries).
    [[nodiscard]] pid_t pid() const { return pid_; }

    /// Everything the child wrote to standard error so far.
    std::string standardError();
    /// The lines of standard error so far.
    std::vector<std::string> standardErrorLines();
    /// Waits until standard error holds at least `count` lines.
    bool waitForStandardErrorLines(std::size_t count, Duration timeout = hangGuard);

private:
    void drainStandardError();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errorOutput_ = -1;
    std::string outputBuffer_;
    std::size_t searchedBytes_ = 0; // the start of outputBuffer_ holds no line feed
    bool outputEnded_ = false;
    std::optional<ExitStatus> exitStatus_;

    std::mutex errorMutex_;
    std::string errorText_;
    std::thread errorReader_;
};

/// A compact JSON-RPC request line.
std::string requestLine(int id, std::string_view method, std::string_view params = {});

} // namespace ombrix::testSupport
