// The base of the system's own errors: a description held with its length,
// so a text that reaches a client or a log line keeps every byte, an embedded
// NUL included. what() stays for logs and standard interop and may stop at a NUL.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace ombrix {

class DescribedError : public std::runtime_error {
public:
    explicit DescribedError(std::string description)
        : std::runtime_error(description), description_(std::move(description)) {}

    /// The whole text told to the agent or written to the log.
    [[nodiscard]] const std::string& description() const noexcept { return description_; }

private:
    std::string description_;
};

/// The whole description of any error: a `DescribedError`'s own text, else `what()`.
[[nodiscard]] inline std::string_view descriptionOf(const std::exception& error) noexcept {
    if (const auto* described = dynamic_cast<const DescribedError*>(&error)) {
        return described->description();
    }
    return error.what();
}

} // namespace ombrix
