// The tools that go beyond reading the tree: a screenshot (checked before it is
// handed over), a method invocation and an attribute change.
#include "server/OmbrixServer.h"

#include "core/bridge/HostClientError.h"
#include "server/BridgeParameters.h"

namespace ombrix {

// Asks the host for a screenshot and returns the decoded image bytes with their MIME type. It
// throws when the capture includes a secure-input view that was not acknowledged, or when the
// image data does not decode.
boost::asio::awaitable<ToolImage> OmbrixServer::takeScreenshot(const McpRequestContext& context,
                                                               std::string targetIdentifier,
                                                               std::optional<std::string> objectIdentifier,
                                                               std::string mode,
                                                               std::optional<std::int64_t> maximumPixelDimension,
                                                               bool acknowledgeSecureContent) {
    // The acknowledgement only governs the check below; the host never sees it.
    BridgeParameters parameters;
    // addIfPresent sends nothing for an absent optional argument, so the host applies its own
    // default.
    parameters.add("targetIdentifier", std::move(targetIdentifier))
        .add("mode", std::move(mode))
        .addIfPresent("objectIdentifier", std::move(objectIdentifier))
        .addIfPresent("maximumPixelDimension", maximumPixelDimension);
    // The capture step runs inside sendToHost before anything is sent.
    MCPBridgeResponse response = co_await sendToHost(context, "screenshot.read", std::move(parameters).build());
    // Throws the host's error or a decoding error when the reply does not fit ScreenshotResult.
    ScreenshotResult screenshot = std::move(response).decodeResult<ScreenshotResult>();

    // Pixels cannot be redacted: a password field in the picture is simply shown.
    if (screenshot.containsSecureContent && !acknowledgeSecureContent) {
        // The host has already captured the picture, but it is dropped here and none of it reaches
        // the agent. The message names the mode and object so the agent can retry with
        // acknowledgement or a narrower view.
        throw HostClientError("The requested capture region contains a secure-input view (" + screenshot.mode
                              + " screenshot of " + screenshot.objectIdentifier
                              + "), and a screenshot cannot redact it \u2014 whatever is on screen ends up in the "
                                "image. Retry with acknowledgeSecureContent: true if the user wants the picture "
                                "anyway, or capture a specific child view that excludes the secure field.");
    }
    // Nothing is returned when the host's base64 does not decode.
    std::optional<std::string> bytes = screenshot.decodedImageData();
    if (!bytes) {
        // The byte count is the host's own figure, quoted for diagnosis only.
        throw HostClientError("The host returned image data that is not valid base64 ("
                              + std::to_string(screenshot.byteCount) + " bytes reported).");
    }
    // The MIME type is passed on exactly as the host reported it.
    co_return ToolImage{std::move(*bytes), std::move(screenshot.mimeType)};
}

// Sends the selector to the host for the object and returns the host's decoded result; no check is
// made here on the selector.
boost::asio::awaitable<InvocationResult> OmbrixServer::invokeMethod(const McpRequestContext& context,
                                                                    std::string targetIdentifier,
                                                                    std::string objectIdentifier,
                                                                    std::string selector) {
    BridgeParameters parameters;
    // All three parameters are required, so each is always sent.
    parameters.add("targetIdentifier", std::move(targetIdentifier))
        .add("objectIdentifier", std::move(objectIdentifier))
        .add("selector", std::move(selector));
    MCPBridgeResponse response = co_await sendToHost(context, "invoke.method", std::move(parameters).build());
    // Throws the host's error or a decoding error.
    co_return std::move(response).decodeResult<InvocationResult>();
}

// Builds the attribute change request with the new value nested as an object, and returns the
// host's decoded result.
boost::asio::awaitable<ModificationResult> OmbrixServer::modifyAttribute(const McpRequestContext& context,
                                                                         std::string targetIdentifier,
                                                                         std::string objectIdentifier,
                                                                         std::string attributeIdentifier,
                                                                         AttributeValueInput value) {
    // A plain object built afresh: "data" exactly as received, and only when present.
    BridgeParameters valueObject;
    // A missing "data" is left out rather than sent as null.
    valueObject.add("kind", std::move(value.kind)).addIfPresent("data", std::move(value.data));

    BridgeParameters parameters;
    // The value goes as an object under "value", beside the three identifiers.
    parameters.add("targetIdentifier", std::move(targetIdentifier))
        .add("objectIdentifier", std::move(objectIdentifier))
        .add("attributeIdentifier", std::move(attributeIdentifier))
        .add("value", JsonValue::object(std::move(valueObject).build()));
    MCPBridgeResponse response = co_await sendToHost(context, "attribute.modify", std::move(parameters).build());
    // Throws the host's error or a decoding error when the reply does not fit ModificationResult.
    co_return std::move(response).decodeResult<ModificationResult>();
}

} // namespace ombrix
