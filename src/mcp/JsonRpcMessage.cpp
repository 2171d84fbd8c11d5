/*
 * Decodes one client input line into JSON-RPC messages. skipLeadingBlanks strips a leading byte
 * order mark and whitespace, then parseJson reads the text. decodeJsonRpcLine passes each array
 * element, or the single value, to decodeJsonRpcMessage. That function sorts each object by the
 * member it carries, checking "method" first, then "error", then "result", and reads the id
 * through readIdentifier. Any violation throws DecodingError and abandons the whole line, while
 * param and stringParam give read access to object-shaped params.
 */
#include "mcp/JsonRpcMessage.h"

#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/json/WholeNumber.h"

namespace ombrix::mcp {
namespace {

// An id goes back as the client wrote it: a string, or a whole number within
// the signed 64-bit range however it was written (1.0 is 1, 1e2 is 100). The
// number's text decides, not the double it was read as, which may have rounded.
std::optional<JsonValue> readIdentifier(const JsonObject& object) {
    // A missing id and an explicit null id both count as absent, so {"id": null, "method": "x"}
    // decodes as a notification.
    const JsonValue* id = object.find("id");
    if (id == nullptr || id->isNull()) {
        return std::nullopt;
    }
    // Strings, and numbers already held as integers, are returned unchanged.
    if (id->isString() || id->isInteger()) {
        return *id;
    }
    // A double is accepted only when its written text is a whole number that fits in signed 64
    // bits. For example, 1e2 yields integer 100, while 1.5 or a boolean falls through to the
    // throw.
    if (id->isDouble() && id->writtenWholeNumber().range == WrittenWholeNumber::Range::signed64) {
        return JsonValue::integer(id->writtenWholeNumber().signedValue);
    }
    throw DecodingError("member \"id\" must be a string, or a whole number within the signed 64-bit range");
}

// Only the shape is checked: an object with a whole-number "code" and a string "message". The
// contents are not kept on the message, whose kind alone records the error.
void checkErrorObject(const JsonValue& error) {
    if (!error.isObject()) {
        throw DecodingError("member \"error\" must be an object");
    }
    const JsonValue* code = error.asObject().find("code");
    if (code == nullptr || !isWholeNumber(*code)) {
        throw DecodingError("member \"error.code\" must be a whole number");
    }
    if (error.asObject().findString("message") == nullptr) {
        throw DecodingError("member \"error.message\" must be a string");
    }
}

// Skips a UTF-8 byte order mark and JSON whitespace.
std::string_view skipLeadingBlanks(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    // Only space, tab, newline and carriage return are skipped, and an all-blank line yields an
    // empty view.
    const auto first = text.find_first_not_of(" \t\n\r");
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

} // namespace

const JsonValue* JsonRpcMessage::param(std::string_view name) const {
    // Params may be any JSON value, so absent, array or scalar params all yield nullptr.
    if (!params || !params->isObject()) {
        return nullptr;
    }
    return params->asObject().find(name);
}

const std::string* JsonRpcMessage::stringParam(std::string_view name) const {
    return params && params->isObject() ? params->asObject().findString(name) : nullptr;
}

namespace {

// Throws `DecodingError` when the value is not a message.
JsonRpcMessage decodeJsonRpcMessage(const JsonValue& value) {
    if (!value.isObject()) {
        throw DecodingError("a JSON-RPC message must be a JSON object");
    }
    const JsonObject& object = value.asObject();
    // Only presence as a string is checked; the value is not compared with "2.0".
    if (object.findString("jsonrpc") == nullptr) {
        throw DecodingError("member \"jsonrpc\" must be a string");
    }

    JsonRpcMessage message;
    message.id = readIdentifier(object);

    if (const JsonValue* method = object.find("method")) {
        if (!method->isString()) {
            throw DecodingError("member \"method\" must be a string");
        }
        message.method = method->asString();
        // The kind follows from the id: with one, the message is a request that needs a reply;
        // without one, it is a notification.
        message.kind = message.id ? JsonRpcMessage::Kind::request : JsonRpcMessage::Kind::notification;
        // Params are copied whatever their type, and param() and stringParam() later keep only
        // object params.
        if (const JsonValue* params = object.find("params")) {
            message.params = *params;
        }
        return message;
    }
    // "error" is tested before "result", so an object carrying both counts as an error reply, and
    // an error reply needs no id.
    if (const JsonValue* error = object.find("error")) {
        checkErrorObject(*error);
        message.kind = JsonRpcMessage::Kind::error;
        return message;
    }
    if (object.find("result") != nullptr) {
        // Unlike an error reply, a result must carry an id.
        if (!message.id) {
            throw DecodingError("a JSON-RPC result must have an \"id\"");
        }
        message.kind = JsonRpcMessage::Kind::result;
        return message;
    }
    throw DecodingError("a JSON-RPC message needs \"method\", \"result\" or \"error\"");
}

} // namespace

std::vector<JsonRpcMessage> decodeJsonRpcLine(std::string_view line) {
    const std::string_view text = skipLeadingBlanks(line);
    const JsonValue document = parseJson(text);
    std::vector<JsonRpcMessage> messages;
    if (document.isArray()) {
        // An empty array yields an empty vector, not an error.
        messages.reserve(document.asArray().size());
        for (const JsonValue& element : document.asArray()) {
            // A throw on any element discards the elements already decoded.
            messages.push_back(decodeJsonRpcMessage(element));
        }
    } else {
        messages.push_back(decodeJsonRpcMessage(document));
    }
    return messages;
}

} // namespace ombrix::mcp
