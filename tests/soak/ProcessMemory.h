// Reads a process's resident memory from /proc/<pid>/status, and keeps the
// samples a long run takes of it, so the soak can tell flat memory from a leak.
#pragma once

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace ombrix::soak {

/// Resident set now (VmRSS) and its peak so far (VmHWM), in kB.
struct MemoryReading {
    std::uint64_t residentKilobytes = 0;
    std::uint64_t peakKilobytes = 0;
};

/// The reading for `pid`, or nothing when the process is gone.
std::optional<MemoryReading> readProcessMemory(pid_t pid);

class MemorySamples {
  public:
    struct Sample {
        std::uint64_t requestsSent;
        MemoryReading reading;
    };

    void add(std::uint64_t requestsSent, MemoryReading reading) {
        samples_.push_back({requestsSent, reading});
    }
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
