// The identifier of each bridge request: a fresh random UUID, so that a late
// answer to a request that timed out can never be taken for another's.
#pragma once

#include <string>

namespace ombrix {

/// A new random (version 4) UUID in canonical form with upper-case letters,
/// e.g. "3F2504E0-4F89-41D3-9A0C-0305E82C3301". Call on the server's thread.
[[nodiscard]] std::string makeRequestIdentifier();

} // namespace ombrix
