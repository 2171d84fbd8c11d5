// The server object in process: its host client on the test thread's
// io_context, a test host behind it, and one session to call tools through as
// the session layer would.
#pragma once

#include "core/bridge/HostClient.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "mcp/Session.h"
#include "server/OmbrixServer.h"
#include "support/LogCapture.h"
#include "support/RunCoroutine.h"
#include "support/TestHost.h"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ombrix {

using testSupport::HostReply;
using testSupport::TestHost;

class ServerTest : public ::testing::Test {
protected:
    /// Long enough that a host's answer always comes first, however busy the machine.
    static constexpr double patientRequestTimeout = 30.0;
    /// For tests whose host does not answer.
    static constexpr double shortRequestTimeout = 0.3;

    /// `requestTimeout` is how long the server's requests wait, those without
    /// a timeout of their own.
    explicit ServerTest(double requestTimeout = patientRequestTimeout) : server(hostClientFor(host, requestTimeout)) {}

    boost::asio::io_context context;
    testSupport::LogCapture log;
    TestHost host;
    OmbrixServer server;
    std::shared_ptr<mcp::Session> session = mcp::Session::create(server);

    std::unique_ptr<HostClient> hostClientFor(const TestHost& target, double requestTimeout) {
        return std::make_unique<HostClient>(
            context.get_executor(), HostClient::Configuration{target.socketPath(), requestTimeout}, log.logger());
    }

    /// Calls the tool through the server's tools/call hook and returns the
    /// result as the JSON the reply carries.
    JsonValue call(const std::string& name, std::string_view argumentsJson = "{}",
                   std::string protocolVersion = "2025-11-25", std::shared_ptr<mcp::Session> through = nullptr) {
        return callOn(server, name, argumentsJson, std::move(protocolVersion), std::move(through));
    }

    JsonValue callOn(OmbrixServer& target, const std::string& name, std::string_view argumentsJson = "{}",
                     std::string protocolVersion = "2025-11-25", std::shared_ptr<mcp::Session> through = nullptr) {
        const mcp::RequestContext request{through ? through : session, std::move(protocolVersion)};
        JsonObject arguments = parseJson(argumentsJson).asObject();
        mcp::ToolResult result;
        testSupport::runCoroutine(context, [&]() -> boost::asio::awaitable<void> {
            result = co_await target.callTool(request, name, std::move(arguments));
        });
        return std::move(result).toJson(protocolVersion);
    }

    /// The result as one compact line, as standard output would carry it.
    std::string callText(const std::string& name, std::string_view argumentsJson = "{}") {
        return toJsonText(call(name, argumentsJson), stdoutLineStyle);
    }

    /// The text of an error result, or "<not an error: ...>".
    std::string errorOf(const std::string& name, std::string_view argumentsJson = "{}") {
        const JsonValue result = call(name, argumentsJson);
        const JsonValue* isError = result.asObject().find("isError");
        if (isError == nullptr || !isError->asBool()) return "<not an error: " + toJsonText(result) + ">";
        return result.asObject().find("content")->asArray().at(0).asObject().find("text")->asString();
    }
};

} // namespace ombrix
