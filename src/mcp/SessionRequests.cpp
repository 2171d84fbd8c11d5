// The requests the session answers itself, and the parameter checks of the
// requests it hands to the server's handler.
#include "core/errors/DescribedError.h"
#include "mcp/Error.h"
#include "mcp/ProtocolVersion.h"
#include "mcp/ServerHandler.h"
#include "mcp/Session.h"
#include "mcp/UriTemplate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

namespace ombrix::mcp {
namespace {

using Members = std::vector<JsonObject::Member>;

// The eight names setLogLevel accepts, matched after lowercasing; this order is also the order in
// which its error message lists them.
constexpr std::array<std::string_view, 8> validLogLevels{"debug", "info",     "notice", "warning",
                                                         "error", "critical", "alert",  "emergency"};

JsonValue emptyObject() { return JsonValue::object(JsonObject{}); }

// Shared by initialize and discover, so both replies advertise the same capabilities: completions
// and experimental as empty objects, resources with listChanged and subscribe, and tools with
// listChanged.
JsonValue capabilities() {
    return JsonValue::object(Members{
        {"completions", emptyObject()},
        {"experimental", emptyObject()},
        {"resources", JsonValue::object(
                          Members{{"listChanged", JsonValue::boolean(true)}, {"subscribe", JsonValue::boolean(true)}})},
        {"tools", JsonValue::object(Members{{"listChanged", JsonValue::boolean(true)}})},
    });
}

// Keeps the order of ProtocolVersion::offered; only discover reports the whole list, while
// initialize picks one version.
JsonValue offeredVersions() {
    JsonArray versions;
    for (std::string_view version : ProtocolVersion::offered) {
        versions.push_back(JsonValue::string(std::string(version)));
    }
    return JsonValue::array(std::move(versions));
}

// Each byte goes through unsigned char because std::tolower on a negative char value is undefined,
// so bytes above 127 stay in range.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Yields null when the object pointer is null or is not an object, so complete can look up
// optional nested members without checks. For example, a request with no "ref" gets null for both
// type and uri.
const std::string* stringMember(const JsonValue* object, std::string_view key) {
    return object != nullptr && object->isObject() ? object->asObject().findString(key) : nullptr;
}

} // namespace

// name and version are always present; description, title and websiteUrl are appended only when
// the identity holds them, so an absent field is left out rather than sent as null.
JsonValue Session::serverInfo() const {
    const ServerIdentity& identity = handler_.identity();
    Members members{{"name", JsonValue::string(identity.name)}, {"version", JsonValue::string(identity.version)}};
    if (identity.description) {
        members.emplace_back("description", JsonValue::string(*identity.description));
    }
    if (identity.title) {
        members.emplace_back("title", JsonValue::string(*identity.title));
    }
    if (identity.websiteUrl) {
        members.emplace_back("websiteUrl", JsonValue::string(*identity.websiteUrl));
    }
    return JsonValue::object(std::move(members));
}

// Each initialize request overwrites negotiatedVersion_, and the reply carries the value just
// stored. A request for a version that is not offered, or one with no protocolVersion, gets
// ProtocolVersion::fallback.
JsonValue Session::initialize(const JsonRpcMessage& request) {
    const std::string* requested = request.stringParam("protocolVersion");
    // Any version not offered is answered with the fallback, never refused.
    negotiatedVersion_ = requested != nullptr && ProtocolVersion::isOffered(*requested)
                             ? *requested
                             : std::string(ProtocolVersion::fallback);
    return JsonValue::object(Members{{"capabilities", capabilities()},
                                     {"protocolVersion", JsonValue::string(*negotiatedVersion_)},
                                     {"serverInfo", serverInfo()}});
}

// Unlike initialize, this changes no session state and lists every offered version instead of
// choosing one; resultType is always "complete".
JsonValue Session::discover() const {
    return JsonValue::object(Members{{"capabilities", capabilities()},
                                     {"resultType", JsonValue::string("complete")},
                                     {"serverInfo", serverInfo()},
                                     {"supportedVersions", offeredVersions()}});
}

// Any std::exception from the handler's tools or from their encoding becomes an internal error
// with a fixed message, so the cause's text is not sent.
JsonValue Session::toolList() const {
    try {
        return toolListResult(handler_.tools());
    } catch (const std::exception&) {
        throw Error(JsonRpcErrorCode::internalError, "Failed to encode tools list");
    }
}

JsonValue Session::promptGet(const JsonRpcMessage& request) {
    // There are no prompts; a named one is missing the same way a tool would be.
    const std::string* name = request.stringParam("name");
    // When no name is found, the reply is invalid parameters; any given name reaches the not-found
    // error below, so this method never returns.
    if (name == nullptr) {
        throw Error(JsonRpcErrorCode::invalidParams, "Missing prompt name");
    }
    throw Error(JsonRpcErrorCode::serverError, "The tool '" + *name + "' was not found on the server");
}

JsonValue Session::complete(const JsonRpcMessage& request) const {
    // Nothing is ever completed; a reference to a parameter of a resource
    // template is answered in the fuller form.
    const JsonValue* reference = request.param("ref");
    const std::string* referenceType = stringMember(reference, "type");
    const std::string* uri = stringMember(reference, "uri");
    const std::string* argumentName = stringMember(request.param("argument"), "name");
    if (referenceType != nullptr && *referenceType == "ref/resource" && uri != nullptr && argumentName != nullptr) {
        for (const ResourceTemplate& resourceTemplate : handler_.resourceTemplates()) {
            // Each template is parsed for its variable names before its text is compared with uri.
            const std::vector<std::string> variables = UriTemplate(resourceTemplate.uriTemplate).variableNames();
            if (resourceTemplate.uriTemplate == *uri &&
                std::find(variables.begin(), variables.end(), *argumentName) != variables.end()) {
                return JsonValue::object(Members{{"completion", JsonValue::object(Members{
                                                                    {"hasMore", JsonValue::boolean(false)},
                                                                    {"total", JsonValue::integer(0)},
                                                                    {"values", JsonValue::array(JsonArray{})},
                                                                })}});
            }
        }
    }
    return JsonValue::object(
        Members{{"completion", JsonValue::object(Members{{"values", JsonValue::array(JsonArray{})}})}});
}

// Only checks the level: "WARNING" passes because it is lowercased first. Nothing here stores the
// level; a valid one gets an empty object.
JsonValue Session::setLogLevel(const JsonRpcMessage& request) {
    const std::string* level = request.stringParam("level");
    if (level == nullptr) {
        throw Error(JsonRpcErrorCode::invalidParams, "Invalid parameters: 'level' parameter is required");
    }
    const std::string normalised = lowercased(*level);
    if (std::find(validLogLevels.begin(), validLogLevels.end(), normalised) == validLogLevels.end()) {
        // The level is quoted as it was sent. For example, "verbose" gives "Invalid log level:
        // 'verbose'. Valid levels are: debug, info, notice, warning, error, critical, alert,
        // emergency".
        std::string message = "Invalid log level: '" + *level + "'. Valid levels are: ";
        for (std::size_t index = 0; index < validLogLevels.size(); ++index) {
            message += (index == 0 ? "" : ", ");
            message += validLogLevels[index];
        }
        throw Error(JsonRpcErrorCode::invalidParams, message);
    }
    return emptyObject();
}

// URIs are kept as exact text in a set, so subscribing twice and then unsubscribing once leaves
// none. Unsubscribing a URI that was never subscribed is not an error.
JsonValue Session::changeSubscription(const JsonRpcMessage& request, bool subscribe) {
    const std::string* uri = request.stringParam("uri");
    if (uri == nullptr) {
        throw Error(JsonRpcErrorCode::invalidParams, "Invalid parameters: 'uri' parameter is required");
    }
    if (subscribe) {
        subscribedUris_.insert(*uri);
    } else {
        subscribedUris_.erase(*uri);
    }
    return emptyObject();
}

boost::asio::awaitable<JsonValue> Session::callTool(const JsonRpcMessage& request, const RequestContext& context) {
    const std::string* name = request.stringParam("name");
    if (name == nullptr) {
        throw Error(JsonRpcErrorCode::invalidParams, "Invalid params: missing tool name");
    }
    const JsonValue* arguments = request.param("arguments");
    // Missing or non-object arguments become an empty object, so the handler always receives an
    // object; for example, "arguments": [1] arrives as {}.
    JsonObject argumentObject = arguments != nullptr && arguments->isObject() ? arguments->asObject() : JsonObject{};
    ToolResult result = co_await handler_.callTool(context, *name, std::move(argumentObject));
    // The handler's result is encoded for the protocol version carried in the request context.
    co_return std::move(result).toJson(context.protocolVersion);
}

// An Error from the handler passes through with its own code. Any other std::exception becomes a
// serverError whose message is prefixed "Error getting resource: ".
boost::asio::awaitable<JsonValue> Session::readResource(const JsonRpcMessage& request, const RequestContext& context) {
    const std::string* uri = request.stringParam("uri");
    if (uri == nullptr) {
        throw Error(JsonRpcErrorCode::invalidParams, "Invalid or missing URI parameter");
    }
    std::vector<ResourceContents> contents;
    try {
        contents = co_await handler_.readResource(context, *uri);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& error) {
        throw Error(JsonRpcErrorCode::serverError, "Error getting resource: " + std::string(descriptionOf(error)));
    }
    co_return resourceReadResult(contents);
}

} // namespace ombrix::mcp
