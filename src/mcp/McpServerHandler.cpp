/*
 * Default resource behaviour: an empty resource list, no templates, and a read that fails with
 * McpError::resourceNotFound for every URI, so a handler without resources can leave these as they
 * are.
 */
#include "mcp/McpServerHandler.h"

namespace ombrix {

boost::asio::awaitable<std::vector<McpResource>> McpServerHandler::listResources(const McpRequestContext&) {
    co_return std::vector<McpResource>{};
}

std::vector<McpResourceTemplate> McpServerHandler::resourceTemplates() const {
    return {};
}

boost::asio::awaitable<std::vector<McpResourceContents>> McpServerHandler::readResource(const McpRequestContext&,
                                                                                        std::string uri) {
    throw McpError::resourceNotFound(uri);
    co_return std::vector<McpResourceContents>{};
}

} // namespace ombrix
