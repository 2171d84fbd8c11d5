// Who the server says it is in the initialize and server/discover replies.
#pragma once

#include <optional>
#include <string>

namespace ombrix::mcp {

struct ServerIdentity {
    std::string name;
    std::string version;
    std::optional<std::string> description;
    std::optional<std::string> title;
    std::optional<std::string> websiteUrl;
};

} // namespace ombrix::mcp
