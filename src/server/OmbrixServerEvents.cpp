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
#include "mcp/Session.h"
#include "mcp/UriSyntax.h"

namespace ombrix {

void OmbrixServer::captureSessionIfNeeded(const mcp::RequestContext& context) {
    if (capturedSession_ || !context.session) {
        return;
    }
    capturedSession_ = context.session;
    installEventBridge();
}

void OmbrixServer::installEventBridge() {
    if (resourceUpdateCoalescer_) {
        return;
    }
    // Both callbacks may be called after the server is gone (an event already
    // handed over, a window already ended): they hold it weakly and then do nothing.
    const std::weak_ptr<LivenessToken> server = livenessToken_;
    // Made before the handler is set, so every event finds it.
    resourceUpdateCoalescer_ = std::make_unique<ResourceUpdateCoalescer>(
        hostClient_->executor(),
        [server](const std::string& uri) {
            if (const std::shared_ptr<LivenessToken> alive = server.lock()) {
                alive->server->deliverResourceUpdated(uri);
            }
        },
        ResourceUpdateCoalescer::defaultWindow);

    hostClient_->setEventHandler([server](MCPBridgeEvent event) {
        if (const std::shared_ptr<LivenessToken> alive = server.lock()) {
            alive->server->handleHostEvent(event);
        }
    });
}

void OmbrixServer::handleHostEvent(const MCPBridgeEvent& event) noexcept {
    namespace Topic = ResourceUpdateRouter::Topic;
    // Sent before any of the event's resources is noted, so a client always
    // hears of the list change ahead of the update it causes.
    if ((event.topic == Topic::targetsAttached || event.topic == Topic::targetsDetached) && capturedSession_) {
        try {
            capturedSession_->sendResourceListChanged();
        } catch (...) {
            // A notification that cannot be written is dropped; the event's updates still follow.
        }
    }
    try {
        for (std::string& uri : ResourceUpdateRouter::resourceURIs(event)) {
            resourceUpdateCoalescer_->note(std::move(uri));
        }
    } catch (...) {
        // Host events fail silently.
    }
}

void OmbrixServer::deliverResourceUpdated(const std::string& uri) noexcept {
    // Asked now, not when the event came: a subscription made or dropped
    // during the window counts.
    if (!capturedSession_ || !capturedSession_->isSubscribed(uri) || !mcp::isValidUri(uri)) {
        return;
    }
    try {
        capturedSession_->sendResourceUpdated(uri);
    } catch (...) {
        // A notification that cannot be written is dropped.
    }
}

} // namespace ombrix
