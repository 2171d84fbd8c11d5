// The release server binary over pipes with the test host behind it, for the
// end-to-end benchmark: tool calls as one request line and one reply line,
// timed on the wall clock and by the server process's own CPU time, and large
// hierarchy answers prepared ahead so the host spends no time copying them
// while a call is being timed.
#pragma once

#include "CpuTime.h"

#include "support/McpStdioClient.h"
#include "support/ServerBinary.h"
#include "support/TestHost.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace ombrix::bench {

/// Copies of one response line, made ahead of the calls that take them. Each
/// holds a placeholder identifier of a request identifier's length (an
/// upper-case UUID), overwritten in place when the host takes the copy.
class PreparedAnswers {
public:
    explicit PreparedAnswers(const std::string& resultText)
        : line_(std::string(prefix) + std::string(identifierLength, '0') + R"(","result":)" + resultText + "}\n") {}

    /// Makes sure `count` copies are ready.
    void prepare(std::size_t count) {
        const std::lock_guard lock(mutex_);
        while (ready_.size() < count) ready_.push_back(line_);
    }

    /// A ready copy answering `identifier` (made on the spot when none is ready).
    std::string take(const std::string& identifier) {
        std::string line;
        {
            const std::lock_guard lock(mutex_);
            if (ready_.empty()) {
                line = line_;
            } else {
                line = std::move(ready_.back());
                ready_.pop_back();
            }
        }
        if (identifier.size() != identifierLength)
            throw std::runtime_error("unexpected request identifier " + identifier);
        line.replace(prefix.size(), identifierLength, identifier);
        return line;
    }

    [[nodiscard]] std::size_t lineBytes() const { return line_.size(); }

private:
    static constexpr std::string_view prefix = R"({"kind":"response","id":")";
    static constexpr std::size_t identifierLength = 36;

    std::string line_;
    std::mutex mutex_;
    std::vector<std::string> ready_;
};

/// A tool call's reply and what it cost.
struct TimedReply {
    std::string reply;
    /// From the request written to the reply read.
    double wallSeconds = 0;
    /// The server process's CPU time (all its threads) for the call, or
    /// nothing where this system does not tell it.
    std::optional<double> serverCpuSeconds;
};

/// One server process talking to one test host.
class EndToEndServer {
public:
    EndToEndServer() {
        host_.onMethod(
            "ping", testSupport::HostReply::result(JsonValue::object({{"serverVersion", JsonValue::string("1.0")}})));
        host_.onMethod("hierarchy.refresh",
                       testSupport::HostReply::result(
                           JsonValue::object({{"targetIdentifier", JsonValue::string("t1")},
                                              {"rootObjectIdentifiers", JsonValue::array({JsonValue::string("0x1")})},
                                              {"nodeCount", JsonValue::integer(1)},
                                              {"previousNodeCount", JsonValue::integer(1)},
                                              {"durationMilliseconds", JsonValue::integer(4)}})));
        host_.onMethod("hierarchy.read", testSupport::HostReply::choosing([this](const std::string& identifier) {
                           std::shared_ptr<PreparedAnswers> answers;
                           {
                               const std::lock_guard lock(mutex_);
                               answers = hierarchy_;
                           }
                           if (!answers) return testSupport::HostReply::error("bench.noTree", "no hierarchy prepared");
                           // Moved out, not copied: the line may be tens of megabytes.
                           return testSupport::HostReply::raw(
                               [line = answers->take(identifier)](const std::string&) mutable {
                                   std::vector<std::string> writes;
                                   writes.push_back(std::move(line));
                                   return writes;
                               });
                       }));
        client_.emplace(testSupport::serverBinary(), std::vector<std::string>{},
                        std::map<std::string, std::string>{{"OMBRIX_MCP_SOCKET_PATH", host_.socketPath()}});
        if (!client_->initialize()) throw std::runtime_error("the server did not answer initialize");
    }

    /// What the host answers "hierarchy.read" with from now on.
    void answerHierarchyWith(std::shared_ptr<PreparedAnswers> answers) {
        const std::lock_guard lock(mutex_);
        hierarchy_ = std::move(answers);
    }

    /// The reply line to a tools/call; throws when none comes. Its success is
    /// checked apart (`requireSuccess`), outside the time taken.
    std::string callTool(std::string_view tool, std::string_view arguments = "{}") {
        const std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(++nextIdentifier_) +
                                 R"(,"method":"tools/call","params":{"name":")" + std::string(tool) +
                                 R"(","arguments":)" + std::string(arguments) + "}}";
        std::optional<std::string> reply = client_->request(line, std::chrono::seconds(60));
        if (!reply) throw std::runtime_error("no reply to " + std::string(tool));
        return std::move(*reply);
    }

    /// A tools/call timed on the wall clock and by the server's CPU time. The
    /// CPU time runs from a settled server (see `settle`) to the server settled
    /// again after the reply, so work done after the reply was written (freeing
    /// the call's memory) is counted; so is one MCP ping.
    TimedReply timedCallTool(std::string_view tool, std::string_view arguments = "{}") {
        settle();
        const std::optional<double> cpuBefore = serverCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        TimedReply timed;
        timed.reply = callTool(tool, arguments);
        timed.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        settle();
        const std::optional<double> cpuAfter = serverCpuSeconds();
        if (cpuBefore && cpuAfter) timed.serverCpuSeconds = *cpuAfter - *cpuBefore;
        return timed;
    }

    /// Returns once the server has finished with every line sent before: it
    /// reads a line only after the previous one is handled to the end, so the
    /// reply to an MCP ping comes after everything before it.
    void settle() {
        const std::string line =
            R"({"jsonrpc":"2.0","id":)" + std::to_string(++nextIdentifier_) + R"(,"method":"ping"})";
        if (!client_->request(line, std::chrono::seconds(60))) throw std::runtime_error("no reply to ping");
    }

    /// The CPU time the server process has used so far (see `processCpuSeconds`).
    [[nodiscard]] std::optional<double> serverCpuSeconds() const { return processCpuSeconds(client_->pid()); }

    /// Throws unless `reply` is a tool result not marked as an error. (Inside
    /// the result's text the same characters would be escaped.)
    static const std::string& requireSuccess(std::string_view tool, const std::string& reply) {
        if (reply.find(R"("isError":false)") == std::string::npos) {
            throw std::runtime_error(std::string(tool) + " failed: " + reply.substr(0, 300));
        }
        return reply;
    }

    /// A tools/call that must succeed, where its time does not matter.
    std::string callToolChecked(std::string_view tool, std::string_view arguments = "{}") {
        std::string reply = callTool(tool, arguments);
        requireSuccess(tool, reply);
        return reply;
    }

    /// The identifier of the snapshot a capture_snapshot reply names.
    static std::string snapshotIdentifierIn(const std::string& reply) {
        static const std::regex identifier("snapshot-[0-9]+");
        std::smatch match;
        if (!std::regex_search(reply, match, identifier))
            throw std::runtime_error("no snapshot identifier in the reply");
        return match.str();
    }

    [[nodiscard]] pid_t pid() const { return client_->pid(); }

private:
    testSupport::TestHost host_{testSupport::TestHost::Options{.recordFrames = false}};
    std::optional<testSupport::McpStdioClient> client_;
    std::mutex mutex_;
    std::shared_ptr<PreparedAnswers> hierarchy_;
    std::int64_t nextIdentifier_ = 0;
};

} // namespace ombrix::bench
