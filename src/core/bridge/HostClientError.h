// The host client's own failures (socket, timeout, end of connection), told to
// the agent in one readable sentence.
#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

/// `what()` is the message alone, with no code or prefix.
class HostClientError : public std::runtime_error {
public:
    explicit HostClientError(const std::string& message) : std::runtime_error(message) {}

    [[nodiscard]] std::string message() const { return what(); }
};

} // namespace ombrix
