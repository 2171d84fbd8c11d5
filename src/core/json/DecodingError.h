// The error of every failed read of JSON text or of a record from a JSON value.
#pragma once

#include "core/errors/DescribedError.h"

namespace ombrix {

/// The readable description: for record decoding it starts with the path of
/// the failing member, e.g. "roots[0].children[3].frame.width: expected a number".
class DecodingError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

/// The JSON writer's error: a value that has no JSON form (NaN, infinities).
class JsonWriteError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

} // namespace ombrix
