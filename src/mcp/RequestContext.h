// What a handler learns about the request it is answering: the session it came
// through (the "current session") and the protocol version in force for it.
#pragma once

#include <memory>
#include <string>

namespace ombrix::mcp {

class Session;

struct RequestContext {
    /// The session the request arrived on. A handler may keep it to send
    /// notifications later.
    std::shared_ptr<Session> session;
    /// The negotiated version; before initialize, the request's version marker
    /// or the fallback version.
    std::string protocolVersion;
};

} // namespace ombrix::mcp
