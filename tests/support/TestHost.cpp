/*
 * Fakes the host side of a socket connection for tests. Every change to the server's state goes
 * through onHostThread, and the calls here block until it has run. HostReply holds a function from
 * a request identifier to the lines to write. It can carry a chooser that picks the real reply per
 * identifier, a delay, and whether to close afterwards. The static helpers build each frame as one
 * JSON line ending in a line feed, with the identifier as a string.
 */
#include "support/TestHost.h"

#include "core/json/JsonWriter.h"
#include "support/TestHostServer.h"

namespace ombrix::testSupport {

namespace {

JsonValue text(std::string value) { return JsonValue::string(std::move(value)); }

} // namespace

// --- HostReply --------------------------------------------------------------

HostReply HostReply::result(JsonValue result) {
    // The result is captured once and written again for every request the reply answers.
    return HostReply([result = std::move(result)](const std::string& identifier) {
        return std::vector<std::string>{TestHost::responseLine(identifier, result)};
    });
}

HostReply HostReply::error(std::string code, std::string message) {
    return HostReply([code = std::move(code), message = std::move(message)](const std::string& identifier) {
        return std::vector<std::string>{TestHost::errorLine(identifier, code, message)};
    });
}

HostReply HostReply::none() {
    return HostReply([](const std::string&) { return std::vector<std::string>{}; });
}

HostReply HostReply::raw(RawWrites writes) { return HostReply(std::move(writes)); }

// Starts from none(), so the reply writes nothing unless resolvedFor is called to let the chooser
// pick one for the identifier.
HostReply HostReply::choosing(std::function<HostReply(const std::string& identifier)> choose) {
    HostReply reply = none();
    reply.choose_ = std::move(choose);
    return reply;
}

HostReply HostReply::resolvedFor(const std::string& identifier) const { return choose_ ? choose_(identifier) : *this; }

// Qualified for rvalues so calls chain on a temporary, e.g.
// HostReply::result(x).after(50ms).thenClose().
HostReply HostReply::after(std::chrono::milliseconds delay) && {
    delay_ = delay;
    return std::move(*this);
}

HostReply HostReply::thenClose() && {
    closeAfterwards_ = true;
    return std::move(*this);
}

std::vector<std::string> HostReply::writesFor(const std::string& identifier) const { return writes_(identifier); }

// --- TestHost ---------------------------------------------------------------

TestHost::TestHost() : TestHost(Options{}) {}

// directory_ is read in this initializer list, so it must be constructed before socketPath_; an
// explicit socketPath bypasses it, and server_ needs socketPath_ set first.
TestHost::TestHost(Options options)
    : socketPath_(options.socketPath.empty() ? (directory_.path() / options.socketFileName).string()
                                             : options.socketPath),
      server_(std::make_unique<Server>(socketPath_, options.recordFrames, std::move(options.onFrame))) {
    if (options.listen) listen();
}

TestHost::~TestHost() = default;

void TestHost::listen() {
    server_->onHostThread([this] { server_->listen(); });
}

// The lambda captures method and reply by reference, so it relies on onHostThread running it
// before returning.
void TestHost::onMethod(const std::string& method, HostReply reply) {
    server_->onHostThread([&] { server_->setStandingReply(method, std::move(reply)); });
}

void TestHost::onNextRequest(const std::string& method, HostReply reply) {
    server_->onHostThread([&] { server_->addOneTimeReply(method, std::move(reply)); });
}

// Goes to the newest connection only; false means the connection stays open, while closeConnection
// passes no lines and true.
void TestHost::write(std::vector<std::string> writes) {
    server_->onHostThread([&] { server_->writeToNewest(std::move(writes), false); });
}

void TestHost::pushEvent(const std::string& topic, std::optional<JsonObject> payload) {
    write({eventLine(topic, payload)});
}

void TestHost::respond(const std::string& identifier, JsonValue result) { write({responseLine(identifier, result)}); }

void TestHost::closeConnection() {
    server_->onHostThread([&] { server_->writeToNewest({}, true); });
}

void TestHost::refuseFurtherData() {
    server_->onHostThread([&] { server_->refuseFurtherDataOnNewest(); });
}

void TestHost::stallReading() {
    server_->onHostThread([&] { server_->setStalled(true); });
}

void TestHost::resumeReading() {
    server_->onHostThread([&] { server_->setStalled(false); });
}

std::vector<JsonValue> TestHost::receivedFrames() const { return server_->receivedFrames(); }

bool TestHost::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    return server_->waitForFrames(count, timeout);
}

std::size_t TestHost::connectionCount() const { return server_->connectionCount(); }

bool TestHost::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    return server_->waitForConnections(count, timeout);
}

std::size_t TestHost::closedConnectionCount() const { return server_->closedConnectionCount(); }

bool TestHost::waitForClosedConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    return server_->waitForClosedConnections(count, timeout);
}

std::size_t TestHost::unreadByteCount() const {
    std::size_t count = 0;
    // count is read after the call returns, which again needs the lambda to have run by then.
    server_->onHostThread([&] { count = server_->unreadByteCountOnNewest(); });
    return count;
}

// For identifier "7" this gives {"kind":"response","id":"7","result":...} and a line feed.
std::string TestHost::responseLine(const std::string& identifier, const JsonValue& result) {
    const JsonValue frame =
        JsonValue::object({{"kind", text("response")}, {"id", text(identifier)}, {"result", result}});
    return toJsonText(frame) + "\n";
}

std::string TestHost::errorLine(const std::string& identifier, const std::string& code, const std::string& message) {
    const JsonValue error = JsonValue::object({{"code", text(code)}, {"message", text(message)}});
    const JsonValue frame = JsonValue::object({{"kind", text("response")}, {"id", text(identifier)}, {"error", error}});
    return toJsonText(frame) + "\n";
}

// Without a payload the frame has only kind and topic; no empty payload member is written.
std::string TestHost::eventLine(const std::string& topic, const std::optional<JsonObject>& payload) {
    std::vector<JsonObject::Member> members{{"kind", text("event")}, {"topic", text(topic)}};
    if (payload) members.emplace_back("payload", JsonValue::object(*payload));
    return toJsonText(JsonValue::object(std::move(members))) + "\n";
}

namespace {

// Gives an empty string when the frame is not an object or the member is missing or not a string,
// so an empty result cannot tell these cases from an empty value.
std::string stringMember(const JsonValue& frame, std::string_view key) {
    if (!frame.isObject()) return {};
    const JsonValue* member = frame.asObject().find(key);
    return member != nullptr && member->isString() ? member->asString() : std::string();
}

} // namespace

std::string TestHost::identifierOf(const JsonValue& frame) { return stringMember(frame, "id"); }

std::string TestHost::methodOf(const JsonValue& frame) { return stringMember(frame, "method"); }

} // namespace ombrix::testSupport
