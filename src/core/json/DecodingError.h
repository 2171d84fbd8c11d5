// The error of every failed read of JSON text or of a record from a JSON value.
#pragma once

#include <stdexcept>
#include <string>

namespace ombrix {

/// `what()` is the readable description: for record decoding it starts with the
/// path of the failing member, e.g. "roots[0].children[3].frame.width: expected a number".
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The JSON writer's error: a value that has no JSON form (NaN, infinities).
class JsonWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ombrix
