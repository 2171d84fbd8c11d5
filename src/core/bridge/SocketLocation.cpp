#include "core/bridge/SocketLocation.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace ombrix {

namespace {

constexpr const char* environmentVariable = "OMBRIX_MCP_SOCKET_PATH";

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    // No HOME: ask the user database, as a login shell would have.
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

} // namespace

std::string locateHostSocket() {
    if (const char* value = std::getenv(environmentVariable); value != nullptr && *value != '\0') {
        const std::filesystem::path path(value);
        if (path.is_absolute()) return path.string();
        // Joined, not normalised: "." and ".." stay as the user wrote them.
        std::error_code ignored;
        return (std::filesystem::current_path(ignored) / path).string();
    }
    // There is no per-user Application Support lookup off macOS; the home form
    // is the same directory there.
    return homeDirectory() + "/Library/Application Support/Ombrix/Host/run/ombrix-host-mcp.sock";
}

} // namespace ombrix
