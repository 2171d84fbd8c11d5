/*
 * Runs the server as a child through posix_spawn, with three pipes standing in for its standard
 * input, output and error. The parent keeps only the write end of the input and the read ends of
 * the other two, so reads see end of file once the child is gone. When asked, a thread drains
 * standard error into a mutex-guarded string. readLine buffers standard output and splits it into
 * lines against a poll deadline. waitForExit reaps the child with non-blocking waitpid and caches
 * the result. The destructor closes input, kills a child still running, joins the reader and then
 * closes the remaining descriptors.
 */
#include "McpStdioClient.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace ombrix::testSupport {
namespace {

using Clock = std::chrono::steady_clock;

// Close-on-exec, so that a child spawned later holds no end of another
// child's pipes (macOS has no pipe2 to set it at once).
void makePipe(int fds[2]) {
    if (::pipe(fds) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    for (int index = 0; index < 2; ++index) {
        // If either flag cannot be set, both ends are closed before throwing, so a failed call
        // leaves no descriptor open.
        if (::fcntl(fds[index], F_SETFD, FD_CLOEXEC) != 0) {
            const int error = errno;
            ::close(fds[0]);
            ::close(fds[1]);
            throw std::runtime_error(std::string("fcntl: ") + std::strerror(error));
        }
    }
}

// Clamps at zero so that an expired deadline makes poll return at once; a negative timeout would
// make poll wait with no limit.
int remainingMilliseconds(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Entries whose name is in additions are dropped and the additions appended, so {"PATH": x}
// replaces PATH rather than adding a second one. An entry with no '=' is taken whole as its name.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& additions) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (additions.find(name) == additions.end()) {
            entries.push_back(text);
        }
    }
    for (const auto& [name, value] : additions) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers point into texts, which must outlive them and must not grow meanwhile; the trailing
// null ends the array as posix_spawn requires.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

McpStdioClient::McpStdioClient(std::string binary, std::vector<std::string> arguments,
                               std::map<std::string, std::string> environment, bool readStandardError) {
    // A child that stops reading must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int inputPipe[2];
    int outputPipe[2];
    int errorPipe[2];
    makePipe(inputPipe);
    makePipe(outputPipe);
    makePipe(errorPipe);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 gives the copies on 0, 1 and 2 no close-on-exec flag, so only those survive into the
    // child while the original pipe descriptors close at exec.
    posix_spawn_file_actions_adddup2(&actions, inputPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outputPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);

    std::vector<std::string> argumentTexts{binary};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = mergedEnvironment(environment);
    std::vector<char*> argv = pointersTo(argumentTexts);
    std::vector<char*> envp = pointersTo(environmentTexts);
    // posix_spawn reports failure through its return value, not errno, so the message uses that
    // value.
    const int failure = ::posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(inputPipe[0]);
    ::close(outputPipe[1]);
    ::close(errorPipe[1]);
    // The child's ends are already closed above on both paths; on failure the parent's ends go
    // too, so the throw leaks nothing.
    if (failure != 0) {
        ::close(inputPipe[1]);
        ::close(outputPipe[0]);
        ::close(errorPipe[0]);
        throw std::runtime_error("posix_spawn " + binary + ": " + std::strerror(failure));
    }
    input_ = inputPipe[1];
    output_ = outputPipe[0];
    errorOutput_ = errorPipe[0];
    // The thread captures this, which is one reason the client can be neither copied nor assigned.
    if (readStandardError) {
        errorReader_ = std::thread([this] { drainStandardError(); });
    }
}

McpStdioClient::~McpStdioClient() {
    closeInput();
    // Closing input first gives a server that exits at end of input the chance to end by itself;
    // SIGKILL comes only when it has not ended by then, followed by a wait of up to ten seconds.
    if (!exitStatus_ && !waitForExit(Duration(0))) {
        ::kill(pid_, SIGKILL);
        waitForExit(Duration(10000));
    }
    // The reader ends when standard error reaches end of file, so it is joined only after the
    // child is gone, and before its descriptor is closed.
    if (errorReader_.joinable()) {
        errorReader_.join();
    }
    closeOutput();
    ::close(errorOutput_);
}

bool McpStdioClient::writeLine(std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    return writeRaw(text);
}

// Loops because a write to a pipe may take fewer bytes than offered, and retries after EINTR.
// Since SIGPIPE is ignored, writing to a child that closed its input fails here and returns false
// instead of killing the test.
bool McpStdioClient::writeRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(input_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void McpStdioClient::closeInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

void McpStdioClient::closeOutput() {
    if (output_ >= 0) {
        ::close(output_);
        output_ = -1;
        // Marks output as ended, so readLine then returns only lines already buffered and never
        // polls the closed descriptor.
        outputEnded_ = true;
    }
}

std::optional<std::string> McpStdioClient::readLine(Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Only bytes not searched before: a line of many megabytes arrives in
        // many reads, and searching it from its start each time is quadratic.
        const auto newline = outputBuffer_.find('\n', searchedBytes_);
        if (newline != std::string::npos) {
            std::string line;
            if (newline + 1 == outputBuffer_.size()) {
                // The usual case: the buffer ends with this line; take it whole.
                line = std::exchange(outputBuffer_, std::string());
                line.pop_back();
            } else {
                line = outputBuffer_.substr(0, newline);
                outputBuffer_.erase(0, newline + 1);
            }
            // Whatever stays in the buffer after the taken line has not been searched, so the next
            // search starts at zero. For "ab\ncd" this returns "ab" and keeps "cd".
            searchedBytes_ = 0;
            return line;
        }
        searchedBytes_ = outputBuffer_.size();
        // After end of output, a partial last line without a line feed is never returned.
        if (outputEnded_) {
            return std::nullopt;
        }
        pollfd entry{output_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, remainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // On timeout the partial data stays buffered, so a later call can still complete the line.
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[65536];
        const ssize_t count = ::read(output_, chunk, sizeof chunk);
        // End of file and a read error both mark output ended; poll also reports readiness on
        // hang-up, and that read returns 0.
        if (count <= 0) {
            outputEnded_ = true;
        } else {
            outputBuffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }
}

// Returns the next line the child writes, which is the reply only if the child wrote nothing else
// first.
std::optional<std::string> McpStdioClient::request(std::string_view line, Duration timeout) {
    if (!writeLine(line)) {
        return std::nullopt;
    }
    return readLine(timeout);
}

// Uses id 0, so tests should use other ids for their own requests.
std::optional<std::string> McpStdioClient::initialize(std::string_view version) {
    return request(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")" +
                   std::string(version) + R"(","capabilities":{},"clientInfo":{"name":"e2e","version":"1"}}})");
}

void McpStdioClient::sendSignal(int signal) { ::kill(pid_, signal); }

std::optional<McpStdioClient::ExitStatus> McpStdioClient::waitForExit(Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!exitStatus_) {
        int status = 0;
        // The status is cached once the child is reaped, so waitpid is never called again for a
        // pid that is already gone. With a zero timeout it is checked exactly once.
        const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
        if (reaped == pid_) {
            // A child stopped by neither exit nor signal would give {false, 0, 0}.
            exitStatus_ = WIFEXITED(status) ? ExitStatus{true, WEXITSTATUS(status), 0}
                                            : ExitStatus{false, 0, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
        } else if (Clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return exitStatus_;
}

bool McpStdioClient::isRunning() { return !waitForExit(Duration(0)); }

std::string McpStdioClient::standardError() {
    std::lock_guard lock(errorMutex_);
    return errorText_;
}

std::vector<std::string> McpStdioClient::standardErrorLines() {
    const std::string text = standardError();
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text ending in a line feed counts: "a\nb\nc" gives "a" and "b", and "c" waits for its
    // line feed.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

bool McpStdioClient::waitForStandardErrorLines(std::size_t count, Duration timeout) {
    const auto deadline = Clock::now() + timeout;
    // Re-splits the whole text every 2 ms until it holds enough lines or the deadline passes.
    while (standardErrorLines().size() < count) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void McpStdioClient::drainStandardError() {
    char chunk[4096];
    for (;;) {
        const ssize_t count = ::read(errorOutput_, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Stops on end of file, which comes once every write end is closed, or on any error other
        // than EINTR.
        if (count <= 0) {
            return;
        }
        std::lock_guard lock(errorMutex_);
        errorText_.append(chunk, static_cast<std::size_t>(count));
    }
}

// Builds the same line shape as the soak's request builder, with params pasted in as JSON text.
std::string requestLine(int id, std::string_view method, std::string_view params) {
    std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + std::string(method) + '"';
    if (!params.empty()) {
        line += R"(,"params":)" + std::string(params);
    }
    return line + "}";
}

} // namespace ombrix::testSupport
