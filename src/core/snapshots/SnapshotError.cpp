/*
 * Builds SnapshotError values. The constructor keeps the code and message separate and gives the
 * base class "<code>: <message>".
 */
#include "core/snapshots/SnapshotError.h"

#include <utility>

namespace ombrix {

// The base is initialized first, so code is read for the description before it is moved into
// code_.
SnapshotError::SnapshotError(std::string code, std::string message)
    : DescribedError(code + ": " + message), code_(std::move(code)), message_(std::move(message)) {}

SnapshotError SnapshotError::notFound(std::string_view identifier, const std::vector<std::string>& known) {
    std::string message = "No snapshot named '";
    message += identifier;
    message += "'. ";
    if (known.empty()) {
        message += "No snapshots have been captured in this session.";
    } else {
        message += "Known snapshots: ";
        // For example, {"snapshot-1", "snapshot-2"} gives "Known snapshots: snapshot-1,
        // snapshot-2."
        for (std::size_t i = 0; i < known.size(); ++i) {
            if (i > 0) {
                message += ", ";
            }
            message += known[i];
        }
        message += ".";
    }
    // The note about eviction is added whether or not any snapshots are known.
    message += " Snapshots live only in this MCP server process and the oldest is evicted once the store is full, "
               "so an identifier from earlier in a long session may already be gone.";
    return SnapshotError("snapshot.notFound", std::move(message));
}

} // namespace ombrix
