// The session capture step and the event bridge: host events become a
// resource-list-changed notification at once (an app attached or detached)
// and, per changed resource, one resource-updated notification once the
// resource has been quiet for the coalescing window, if the client is then
// subscribed to it. Nothing on this path logs or reports a failure: the
// client did not ask for these messages, so there is no one to tell.
//
// Everything runs on the event loop's one thread, so each step is an ordinary
// call: the host client already hands every event over in a task of its own,
// and a notification is written whole through the session's one writer
// before anything else can run, even while a tool call waits for the host.
#include "server/OmbrixServer.h"

#include "core/routing/ResourceUpdateRouter.h"
#include "mcp/McpSession.h"
#include "mcp/UriSyntax.h"

namespace ombrix {

void OmbrixServer::captureSessionIfNeeded(const McpRequestContext& context) {
    if (capturedSession_ || !context.session) {
        return;
    }
    capturedSession_ = context.session;
    installEventBridge();
}

void OmbrixServer::installEventBridge() {
    if (hasInstalledEventBridge_) {
        return;
    }
    hasInstalledEventBridge_ = true;

    const std::weak_ptr<LivenessToken> server = livenessToken_;
    resourceUpdateCoalescer_ = std::make_unique<ResourceUpdateCoalescer>(
        hostClient_->executor(),
        [server](std::string uri) { return deliverIfAlive(server, std::move(uri)); },
        ResourceUpdateCoalescer::defaultWindow);

    hostClient_->setEventHandler([server](MCPBridgeEvent event) {
        try {
            if (const std::shared_ptr<LivenessToken> alive = server.lock()) {
                alive->server->handleHostEvent(event);
            }
        } catch (...) {
            // Host events fail silently.
        }
    });
}

boost::asio::awaitable<void> OmbrixServer::deliverIfAlive(std::weak_ptr<LivenessToken> server, std::string uri) {
    if (const std::shared_ptr<LivenessToken> alive = server.lock()) {
        alive->server->deliverResourceUpdated(uri);
    }
    co_return;
}

void OmbrixServer::handleHostEvent(const MCPBridgeEvent& event) {
    namespace Topic = ResourceUpdateRouter::Topic;
    // Sent before any of the event's resources is noted, so a client always
    // hears of the list change ahead of the update it causes.
    if ((event.topic == Topic::targetsAttached || event.topic == Topic::targetsDetached) && capturedSession_) {
        sendWithinSessionContext(*capturedSession_, [](McpSession& session) { session.sendResourceListChanged(); });
    }
    for (std::string& uri : ResourceUpdateRouter::resourceURIs(event)) {
        if (resourceUpdateCoalescer_) {
            resourceUpdateCoalescer_->note(std::move(uri));
        }
    }
}

void OmbrixServer::deliverResourceUpdated(const std::string& uri) {
    // Asked now, not when the event came: a subscription made or dropped
    // during the window counts.
    if (!capturedSession_ || !capturedSession_->isSubscribed(uri) || !isValidUri(uri)) {
        return;
    }
    sendWithinSessionContext(*capturedSession_, [&uri](McpSession& session) { session.sendResourceUpdated(uri); });
}

void OmbrixServer::sendWithinSessionContext(McpSession& session, const std::function<void(McpSession&)>& body) {
    try {
        body(session);
    } catch (...) {
        // A notification that cannot be written is dropped.
    }
}

} // namespace ombrix
