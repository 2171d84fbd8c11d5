// The server binary over pipes with a test host behind it that answers every
// bridge method with a valid record, and helpers to call a tool and take its
// result apart.
#pragma once

#include "JsonParts.h"

#include "core/json/JsonReader.h"
#include "support/McpStdioClient.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace ombrix {

using testSupport::HostReply;
using testSupport::McpStdioClient;
using testSupport::requestLine;
using testSupport::TestHost;

/// A valid result record for each bridge method, for hosts that just answer.
namespace validResults {

inline const char* const targets =
    R"({"targets":[{"targetIdentifier":"t","applicationName":"Demo","deviceKind":"simulator","serverVersion":3}]})";
inline const char* const hierarchy =
    R"({"roots":[{"objectIdentifier":"0x1","className":"UIWindow","frame":{"x":0,"y":0,"width":390,"height":844},
        "isHidden":false,"alpha":1,"representsKeyWindow":true,"childObjectIdentifiers":[],"children":[]}]})";
inline const char* const search =
    R"({"matches":[],"totalMatchCount":0,"truncated":false,"searchedNodeCount":1,"searchedFields":["title"]})";
inline const char* const attributes = R"({"groups":[],"detailsCached":false,"secureContent":false})";
inline const char* const details = R"({"details":[],"failedIdentifiers":[]})";
inline const char* const screenshot =
    R"({"objectIdentifier":"0x1","mode":"group","imageData":"iVBORw0KGgo=","mimeType":"image/png","pixelWidth":1,
        "pixelHeight":1,"sourcePixelWidth":1,"sourcePixelHeight":1,"byteCount":8,
        "frame":{"x":0,"y":0,"width":1,"height":1},"servedFromCache":false,"containsSecureContent":false})";
inline const char* const selectors =
    R"({"className":"UIView","selectors":["layoutSubviews"],"totalCount":1,"truncated":false,"includesArguments":false})";
inline const char* const refresh =
    R"({"targetIdentifier":"t","rootObjectIdentifiers":["0x1"],"nodeCount":1,"previousNodeCount":1,"durationMilliseconds":4})";
inline const char* const invocation = R"({"description":"ok","returnedVoid":false,"secureContent":false})";
inline const char* const modification =
    R"({"attributeIdentifier":"a","requestedValue":{"kind":"bool","data":true},
        "effectiveAttribute":{"identifier":"a","isUserCustom":false,"kind":"bool","value":true},
        "effectiveMatchesRequested":true,"frame":{"x":0,"y":0,"width":1,"height":1},
        "bounds":{"x":0,"y":0,"width":1,"height":1},"isHidden":false,"alpha":1,"secureContent":false})";

} // namespace validResults

/// Whether `text` is an upper-case random UUID in canonical form.
inline bool isUpperCaseUuid(const std::string& text) {
    static const std::regex uuid("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    return std::regex_match(text, uuid);
}

class ToolCallTest : public ::testing::Test {
protected:
    ToolCallTest() { answerEveryMethod(host); }

    /// Scripts `target` to answer every bridge method with a valid record.
    static void answerEveryMethod(TestHost& target) {
        const std::pair<const char*, const char*> replies[] = {
            {"ping", R"({"serverVersion":"1.0"})"},           {"targets.list", validResults::targets},
            {"hierarchy.read", validResults::hierarchy},      {"hierarchy.find", validResults::search},
            {"attributes.read", validResults::attributes},    {"details.read", validResults::details},
            {"screenshot.read", validResults::screenshot},    {"selectors.list", validResults::selectors},
            {"hierarchy.refresh", validResults::refresh},     {"invoke.method", validResults::invocation},
            {"attribute.modify", validResults::modification},
        };
        for (const auto& [method, result] : replies) target.onMethod(method, HostReply::result(parseJson(result)));
    }

    /// A started server talking to `target`, initialised with `version`
    /// unless that is empty.
    static std::unique_ptr<McpStdioClient> startClient(const TestHost& target,
                                                       std::string_view version = "2025-11-25") {
        auto started = std::make_unique<McpStdioClient>(
            OMBRIX_MCP_BINARY, std::vector<std::string>{},
            std::map<std::string, std::string>{{"OMBRIX_MCP_SOCKET_PATH", target.socketPath()}});
        if (!version.empty()) started->initialize(version);
        return started;
    }

    /// The reply line to a tools/call of `name` with `argumentsJson` (line
    /// breaks in it are sent as blanks, so tables may spread it over lines).
    std::string callLine(const std::string& name, std::string_view argumentsJson = "{}") {
        std::string arguments(argumentsJson);
        std::replace(arguments.begin(), arguments.end(), '\n', ' ');
        const std::string params =
            R"({"name":)" + compact(JsonValue::string(name)) + R"(,"arguments":)" + arguments + "}";
        const std::optional<std::string> reply = client->request(requestLine(++nextIdentifier, "tools/call", params));
        return reply.value_or("<no reply>");
    }

    /// The "result" of the reply to a tools/call.
    JsonValue call(const std::string& name, std::string_view argumentsJson = "{}") {
        const std::string line = callLine(name, argumentsJson);
        if (!line.starts_with("{")) return JsonValue::string(line);
        return member(parseJson(line), "result");
    }

    /// The one text item of a result.
    static std::string textOf(const JsonValue& result) {
        const JsonValue& content = member(result, "content");
        if (!content.isArray() || content.asArray().size() != 1)
            return "<not one content item: " + compact(result) + ">";
        const JsonValue& text = member(content.asArray().front(), "text");
        return text.isString() ? text.asString() : "<no text: " + compact(result) + ">";
    }

    /// The text of a call that must succeed.
    std::string successText(const std::string& name, std::string_view argumentsJson = "{}") {
        const JsonValue result = call(name, argumentsJson);
        EXPECT_EQ(member(result, "isError"), JsonValue::boolean(false)) << name << " " << compact(result);
        return textOf(result);
    }

    /// The text of a call that must fail with an error result.
    std::string errorText(const std::string& name, std::string_view argumentsJson = "{}") {
        const JsonValue result = call(name, argumentsJson);
        EXPECT_EQ(memberNames(result), (std::vector<std::string>{"content", "isError"})) << compact(result);
        EXPECT_EQ(member(result, "isError"), JsonValue::boolean(true)) << name << " " << compact(result);
        return textOf(result);
    }

    /// The newest frame the host received, with its identifier checked and removed.
    JsonValue lastRequestWithoutIdentifier() {
        const std::vector<JsonValue> frames = host.receivedFrames();
        if (frames.empty()) return JsonValue::string("<no frame>");
        return withoutIdentifier(frames.back());
    }

    static JsonValue withoutIdentifier(const JsonValue& frame) {
        EXPECT_TRUE(isUpperCaseUuid(TestHost::identifierOf(frame))) << compact(frame);
        std::vector<JsonObject::Member> members;
        for (const auto& [key, value] : frame.asObject()) {
            if (key != "id") members.emplace_back(key, value);
        }
        return JsonValue::object(std::move(members));
    }

    /// The methods of every frame the host received, in order.
    std::vector<std::string> receivedMethods() const {
        std::vector<std::string> methods;
        for (const JsonValue& frame : host.receivedFrames()) methods.push_back(TestHost::methodOf(frame));
        return methods;
    }

    TestHost host;
    std::unique_ptr<McpStdioClient> client = startClient(host);
    int nextIdentifier = 0;
};

} // namespace ombrix
