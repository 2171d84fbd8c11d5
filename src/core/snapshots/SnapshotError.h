// The one error of the snapshot store, diff validation and the diff engine.
// Its description is exactly the text the agent reads.
#pragma once

#include "core/errors/DescribedError.h"

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// A dotted code such as "snapshot.notFound" and a message telling the agent
/// what went wrong and what to do instead. The description is "<code>: <message>".
class SnapshotError : public DescribedError {
public:
    SnapshotError(std::string code, std::string message);

    [[nodiscard]] const std::string& code() const { return code_; }
    [[nodiscard]] const std::string& message() const { return message_; }

    /// The "snapshot.notFound" error for `identifier`, naming the `known`
    /// identifiers (oldest first) so the agent can pick a held one.
    [[nodiscard]] static SnapshotError notFound(std::string_view identifier, const std::vector<std::string>& known);

    friend bool operator==(const SnapshotError& a, const SnapshotError& b) {
        return a.code_ == b.code_ && a.message_ == b.message_;
    }

private:
    std::string code_;
    std::string message_;
};

} // namespace ombrix
