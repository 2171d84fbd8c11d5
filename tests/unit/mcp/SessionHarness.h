// A session driven line by line in tests, with a scriptable handler behind it.
#pragma once

#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "mcp/JsonRpcMessage.h"
#include "mcp/ServerHandler.h"
#include "mcp/Session.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ombrix::testSupport {

/// Records what reaches it and answers as scripted.
class RecordingHandler : public mcp::ServerHandler {
public:
    // One recorded callTool invocation: the tool name, the argument object and the protocol
    // version taken from the request context, so tests can check what the session passed on.
    struct ToolCall {
        std::string name;
        JsonObject arguments;
        std::string protocolVersion;
    };

    const mcp::ServerIdentity& identity() const override { return identity_; }
    const std::vector<mcp::ToolDescription>& tools() const override { return tools_; }

    // Records the call before checking toolFailure, so a scripted failure still leaves a record;
    // with no failure it answers with text naming the tool, e.g. "called echo".
    boost::asio::awaitable<mcp::ToolResult> callTool(const mcp::RequestContext& context, std::string name,
                                                     JsonObject arguments) override {
        toolCalls.push_back({name, arguments, context.protocolVersion});
        if (toolFailure) {
            throw std::runtime_error(*toolFailure);
        }
        co_return mcp::ToolResult::text("called " + name);
    }

    boost::asio::awaitable<std::vector<mcp::Resource>> listResources(const mcp::RequestContext&) override {
        co_return std::vector<mcp::Resource>{};
    }

    std::vector<mcp::ResourceTemplate> resourceTemplates() const override {
        return {{"test://items/{itemIdentifier}/detail", "Item detail", std::nullopt, "application/json"}};
    }

    boost::asio::awaitable<std::vector<mcp::ResourceContents>> readResource(const mcp::RequestContext&,
                                                                            std::string uri) override {
        if (uri == "test://items") {
            co_return std::vector<mcp::ResourceContents>{{uri, "application/json", "[]"}};
        }
        if (uri == "test://broken") {
            throw std::runtime_error("host unreachable");
        }
        throw mcp::Error::resourceNotFound(uri);
    }

    std::vector<ToolCall> toolCalls;
    // When set, every later tools/call throws a runtime_error with this text; tests set it after
    // initialising.
    std::optional<std::string> toolFailure;

private:
    mcp::ServerIdentity identity_{"tester", "9.9", "A test server.", std::nullopt, std::nullopt};
    std::vector<mcp::ToolDescription> tools_{{"echo", "Echoes.", {}, mcp::ToolHints{true, false, true, false}}};
};

/// One session over a `RecordingHandler`; `send` answers one line as the
/// transport would and returns the line it would write.
class SessionHarness {
public:
    // handler is declared before session, so it is constructed first and already exists when
    // Session::create receives it.
    SessionHarness() : session(mcp::Session::create(handler)) {}

    /// The reply line, or nothing. Throws `DecodingError` for an undecodable line.
    std::optional<std::string> send(std::string_view line) {
        // Decoding happens before the coroutine is spawned, so a DecodingError leaves send
        // directly instead of passing through the completion handler.
        std::vector<mcp::JsonRpcMessage> messages = mcp::decodeJsonRpcLine(line);
        // A fresh io_context for each line: run returns once the single coroutine finishes, which
        // makes send synchronous, while all state that spans lines lives in session.
        boost::asio::io_context context;
        std::optional<JsonValue> reply;
        boost::asio::co_spawn(
            context,
            [this, &reply, messages = std::move(messages)]() mutable -> boost::asio::awaitable<void> {
                reply = co_await session->handleLine(std::move(messages));
            },
            [](std::exception_ptr failure) {
                if (failure) {
                    std::rethrow_exception(failure);
                }
            });
        context.run();
        // An empty optional from handleLine means the transport would write nothing, as for a
        // notification; otherwise the reply is rendered as one stdout line.
        return reply ? std::optional<std::string>(toJsonText(*reply, stdoutLineStyle)) : std::nullopt;
    }

    /// Sends initialize asking for `version` and returns the reply.
    std::optional<std::string> initialize(std::string_view version = "2025-11-25") {
        // Uses id 0 and fills in capabilities and clientInfo as a full client request would.
        return send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":")" +
                    std::string(version) + R"(","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})");
    }

    RecordingHandler handler;
    std::shared_ptr<mcp::Session> session;
};

} // namespace ombrix::testSupport
