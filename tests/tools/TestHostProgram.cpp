// ombrix-test-host: the test host as a program of its own, for tests and
// benchmarks that drive the real server binary from another language.
//
//   ombrix-test-host --socket PATH [--script FILE] [--no-frame-reports]
//
// It listens on PATH and answers bridge requests as the script file says:
//
//   {"methods": {"ping": {"result": {"serverVersion": "2.4"}},
//                "hierarchy.read": [{"result": {...}}, {"error": {"code": "c", "message": "m"}}],
//                "details.read": {"result": {...}, "delayMilliseconds": 200},
//                "screenshot.read": {"noAnswer": true}}}
//
// An answer holds exactly one of "result" (any JSON value), "error" ({"code",
// "message"}) or "noAnswer": true, and may add "delayMilliseconds" and
// "closeAfterwards": true. A list gives one answer per call, in order, the last
// one standing for every later call. A method without an answer gets {}.
//
// Standard input takes one command per line:
//   {"command": "event", "topic": "targets.attached", "payload": {...}}   payload optional
//   {"command": "close"}                       closes the newest connection
//   {"command": "answer", "method": "m", "answer": <answer or list>}     new answers for m
//     (a list's entries before its last are used after any not used yet)
// Standard output gets one JSON line per report: {"report": "listening",
// "socketPath": ...} once at the start; {"report": "frame", "frame": {...}} for
// every frame received (a line that is not JSON as a string), unless
// --no-frame-reports; {"report": "done", "command": ...} or {"report":
// "failed", "command": ..., "message": ...} for every command. The program ends
// at the end of standard input and removes its socket file.
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "support/TestHost.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ombrix::JsonObject;
using ombrix::JsonValue;
using ombrix::testSupport::HostReply;
using ombrix::testSupport::TestHost;

struct ProgramOptions {
    std::string socketPath;
    std::string scriptPath;
    bool reportFrames = true;
};

ProgramOptions readOptions(int argumentCount, char** arguments) {
    ProgramOptions options;
    for (int index = 1; index < argumentCount; ++index) {
        const std::string_view argument = arguments[index];
        const bool hasValue = index + 1 < argumentCount;
        if (argument == "--socket" && hasValue) {
            options.socketPath = arguments[++index];
        } else if (argument == "--script" && hasValue) {
            options.scriptPath = arguments[++index];
        } else if (argument == "--no-frame-reports") {
            options.reportFrames = false;
        } else {
            throw std::invalid_argument("unknown argument: " + std::string(argument));
        }
    }
    if (options.socketPath.empty()) throw std::invalid_argument("--socket PATH is required");
    return options;
}

// Reports come from the host thread (frames) and the main thread (commands);
// each is one whole line.
class ReportWriter {
public:
    void write(const JsonValue& report) {
        const std::string line = ombrix::toJsonText(report) + "\n";
        const std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }

private:
    std::mutex mutex_;
};

JsonValue text(std::string value) { return JsonValue::string(std::move(value)); }

const JsonValue* member(const JsonValue& object, std::string_view key) {
    return object.isObject() ? object.asObject().find(key) : nullptr;
}

std::string stringMember(const JsonValue& object, std::string_view key) {
    const JsonValue* value = member(object, key);
    if (value == nullptr || !value->isString()) {
        throw std::invalid_argument("expected a string member \"" + std::string(key) + "\"");
    }
    return value->asString();
}

// The result is turned into text once, so that a large tree costs no
// serialising per call (the end-to-end benchmark answers with large trees).
HostReply resultReply(const JsonValue& result) {
    auto resultText = std::make_shared<const std::string>(ombrix::toJsonText(result));
    return HostReply::raw([resultText](const std::string& identifier) {
        return std::vector<std::string>{"{\"kind\":\"response\",\"id\":" + ombrix::toJsonText(text(identifier)) +
                                        ",\"result\":" + *resultText + "}\n"};
    });
}

HostReply replyFrom(const JsonValue& answer) {
    if (!answer.isObject()) throw std::invalid_argument("an answer must be an object");
    const JsonValue* result = member(answer, "result");
    const JsonValue* error = member(answer, "error");
    const JsonValue* noAnswer = member(answer, "noAnswer");
    const int kinds = (result != nullptr) + (error != nullptr) + (noAnswer != nullptr);
    if (kinds != 1) throw std::invalid_argument("an answer needs exactly one of result, error, noAnswer");

    HostReply reply = result != nullptr ? resultReply(*result)
                      : error != nullptr
                          ? HostReply::error(stringMember(*error, "code"), stringMember(*error, "message"))
                          : HostReply::none();
    if (const JsonValue* delay = member(answer, "delayMilliseconds"); delay != nullptr) {
        if (!delay->isInteger()) throw std::invalid_argument("delayMilliseconds must be an integer");
        reply = std::move(reply).after(std::chrono::milliseconds(delay->asInteger()));
    }
    if (const JsonValue* close = member(answer, "closeAfterwards");
        close != nullptr && close->isBool() && close->asBool()) {
        reply = std::move(reply).thenClose();
    }
    return reply;
}

// One answer stands for every call; a list answers call by call, its last entry standing.
void setAnswers(TestHost& host, const std::string& method, const JsonValue& answers) {
    if (!answers.isArray()) {
        host.onMethod(method, replyFrom(answers));
        return;
    }
    const auto& list = answers.asArray();
    if (list.empty()) throw std::invalid_argument("an answer list must not be empty");
    for (std::size_t index = 0; index + 1 < list.size(); ++index) host.onNextRequest(method, replyFrom(list[index]));
    host.onMethod(method, replyFrom(list.back()));
}

void loadScript(TestHost& host, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the script " + path);
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const JsonValue script = ombrix::parseJson(content);
    const JsonValue* methods = member(script, "methods");
    if (methods == nullptr) return;
    if (!methods->isObject()) throw std::invalid_argument("\"methods\" must be an object");
    for (const auto& [method, answers] : methods->asObject()) setAnswers(host, method, answers);
}

void runCommand(TestHost& host, const JsonValue& command, const std::string& name) {
    if (name == "event") {
        std::optional<JsonObject> payload;
        if (const JsonValue* given = member(command, "payload"); given != nullptr) {
            if (!given->isObject()) throw std::invalid_argument("payload must be an object");
            payload = given->asObject();
        }
        host.pushEvent(stringMember(command, "topic"), std::move(payload));
    } else if (name == "close") {
        host.closeConnection();
    } else if (name == "answer") {
        const JsonValue* answers = member(command, "answer");
        if (answers == nullptr) throw std::invalid_argument("expected an \"answer\" member");
        setAnswers(host, stringMember(command, "method"), *answers);
    } else {
        throw std::invalid_argument("unknown command");
    }
}

void serveCommands(TestHost& host, ReportWriter& reports) {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        std::string name;
        try {
            const JsonValue command = ombrix::parseJson(line);
            name = stringMember(command, "command");
            runCommand(host, command, name);
            reports.write(JsonValue::object({{"report", text("done")}, {"command", text(name)}}));
        } catch (const std::exception& error) {
            reports.write(JsonValue::object(
                {{"report", text("failed")}, {"command", text(name)}, {"message", text(error.what())}}));
        }
    }
}

} // namespace

int main(int argumentCount, char** arguments) {
    try {
        const ProgramOptions options = readOptions(argumentCount, arguments);
        ReportWriter reports;

        TestHost::Options hostOptions;
        hostOptions.socketPath = options.socketPath;
        hostOptions.listen = false;
        hostOptions.recordFrames = false;
        if (options.reportFrames) {
            hostOptions.onFrame = [&reports](const JsonValue& frame) {
                reports.write(JsonValue::object({{"report", text("frame")}, {"frame", frame}}));
            };
        }
        TestHost host(std::move(hostOptions));
        if (!options.scriptPath.empty()) loadScript(host, options.scriptPath);
        host.listen();
        reports.write(JsonValue::object({{"report", text("listening")}, {"socketPath", text(options.socketPath)}}));

        serveCommands(host, reports);
        std::error_code ignored;
        std::filesystem::remove(options.socketPath, ignored);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ombrix-test-host: %s\n", error.what());
        return 1;
    }
    return 0;
}
