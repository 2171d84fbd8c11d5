// The samples a long run takes of the server's resident memory, so the soak
// can tell flat memory from a leak.
#pragma once

#include "support/ProcessMemory.h"

#include <cstdint>
#include <vector>

namespace ombrix::soak {

using testSupport::MemoryReading;

class MemorySamples {
public:
    struct Sample {
        std::uint64_t requestsSent;
        MemoryReading reading;
    };

    void add(std::uint64_t requestsSent, MemoryReading reading) { samples_.push_back({requestsSent, reading}); }
    [[nodiscard]] bool empty() const { return samples_.empty(); }
    [[nodiscard]] const Sample& first() const { return samples_.front(); }
    [[nodiscard]] const Sample& last() const { return samples_.back(); }
    /// The sample with the largest resident set.
    [[nodiscard]] const Sample& largest() const;
    [[nodiscard]] std::size_t size() const { return samples_.size(); }

private:
    std::vector<Sample> samples_;
};

} // namespace ombrix::soak
