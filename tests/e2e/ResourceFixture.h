// The server binary and a test host, with helpers for the resources/* requests
// and for the notifications the server writes between replies.
#pragma once

#include "ToolCallFixture.h"

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ombrix {

/// The two notification lines exactly as standard output carries them.
inline const std::string listChangedLine = R"({"jsonrpc":"2.0","method":"notifications/resources/list_changed"})";
inline std::string updatedLine(std::string_view uri) {
    return R"({"jsonrpc":"2.0","method":"notifications/resources/updated","params":{"uri":)" +
           compact(JsonValue::string(std::string(uri))) + "}}";
}

class ResourceTest : public ToolCallTest {
protected:
    using Clock = std::chrono::steady_clock;

    /// Sends a request and returns its reply line. Notification lines read
    /// before the reply are appended to `notifications`.
    std::string replyTo(std::string_view method, std::string_view params = {}) {
        const int identifier = ++nextIdentifier;
        client->writeLine(requestLine(identifier, method, params));
        return readReply(identifier);
    }

    /// Reads lines until the reply to `identifier`, keeping the notifications.
    std::string readReply(int identifier) {
        for (;;) {
            const std::optional<std::string> line = client->readLine();
            if (!line) return "<no reply>";
            const JsonValue message = parseJson(*line);
            if (member(message, "id") == JsonValue::integer(identifier)) return *line;
            notifications.push_back(*line);
        }
    }

    /// The result of a request that must succeed.
    JsonValue resultOf(std::string_view method, std::string_view params = {}) {
        const std::string line = replyTo(method, params);
        const JsonValue reply = parseJson(line);
        EXPECT_EQ(member(reply, "error"), JsonValue()) << line;
        return member(reply, "result");
    }

    /// The code and message of a request that must fail.
    std::pair<std::int64_t, std::string> errorOf(std::string_view method, std::string_view params = {}) {
        const std::string line = replyTo(method, params);
        const JsonValue reply = parseJson(line);
        const JsonValue& error = member(reply, "error");
        if (!error.isObject()) return {0, "<no error: " + line + ">"};
        return {member(error, "code").asInteger(), member(error, "message").asString()};
    }

    void subscribe(std::string_view uri) { EXPECT_EQ(compact(resultOf("resources/subscribe", uriParams(uri))), "{}"); }

    static std::string uriParams(std::string_view uri) {
        return R"({"uri":)" + compact(JsonValue::string(std::string(uri))) + "}";
    }

    /// The next notification: the oldest one kept, else the next line read.
    std::string nextNotification(std::chrono::milliseconds timeout = testSupport::hangGuard) {
        if (!notifications.empty()) {
            std::string first = std::move(notifications.front());
            notifications.erase(notifications.begin());
            return first;
        }
        return client->readLine(timeout).value_or("<none>");
    }

    /// Every line the server writes within `quiet`, after those kept, checked
    /// by a ping whose reply ends the wait.
    std::vector<std::string> notificationsWithin(std::chrono::milliseconds quiet) {
        std::this_thread::sleep_for(quiet);
        EXPECT_EQ(compact(resultOf("ping")), "{}");
        return std::exchange(notifications, {});
    }

    /// Notification lines read while waiting for replies, oldest first.
    std::vector<std::string> notifications;
};

} // namespace ombrix
