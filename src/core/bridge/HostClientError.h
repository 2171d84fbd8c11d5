// The host client's own failures (socket, timeout, end of connection), told to
// the agent in one readable sentence.
#pragma once

#include "core/errors/DescribedError.h"

namespace ombrix {

/// The description is the message alone, with no code or prefix.
class HostClientError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

} // namespace ombrix
