// Where the host application's bridge socket lives, and how the environment can
// move it.
#pragma once

#include <string>

namespace ombrix {

/// Works out the socket path now, without caching: the value of
/// `OMBRIX_MCP_SOCKET_PATH` when it is set and not empty (taken literally, a
/// relative value made absolute against the current directory), else
/// "<home>/Library/Application Support/Ombrix/Host/run/ombrix-host-mcp.sock".
std::string locateHostSocket();

} // namespace ombrix
