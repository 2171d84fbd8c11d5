/*
 * Parses a process's /proc status file into resident and peak memory in kilobytes, and returns
 * nothing when the file cannot be opened or lacks a VmRSS line.
 */
#include "soak/ProcessMemory.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace ombrix::soak {

std::optional<MemoryReading> readProcessMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status) return std::nullopt;
    MemoryReading reading;
    bool sawResident = false;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kilobytes = 0;
        // A line such as "VmRSS:   1234 kB" gives the name "VmRSS:" and the number 1234, and the
        // unit is ignored; a second field that is not a number leaves 0.
        fields >> name >> kilobytes;
        if (name == "VmRSS:") {
            reading.residentKilobytes = kilobytes;
            sawResident = true;
        } else if (name == "VmHWM:") {
            reading.peakKilobytes = kilobytes;
        }
    }
    // A process that has exited but not been reaped has no VmRSS line.
    if (!sawResident) return std::nullopt;
    return reading;
}

// Strict less-than makes the earliest of equal samples win, and an empty list must not reach this.
const MemorySamples::Sample& MemorySamples::largest() const {
    return *std::max_element(samples_.begin(), samples_.end(), [](const Sample& a, const Sample& b) {
        return a.reading.residentKilobytes < b.reading.residentKilobytes;
    });
}

} // namespace ombrix::soak
