/*
 * Reads VmRSS and VmHWM from the process's status file in /proc. It gives nothing on systems
 * without that file, when the file cannot be opened, or when it has no VmRSS line.
 */
#include "support/ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace ombrix::testSupport {

std::optional<MemoryReading> readProcessMemory(pid_t pid) {
    if constexpr (!processMemoryReadable) {
        (void)pid;
        return std::nullopt;
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status) return std::nullopt;
    MemoryReading reading;
    bool sawResident = false;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string name;
        std::uint64_t kilobytes = 0;
        // "VmRSS:   1234 kB" gives name "VmRSS:" and 1234; a line without a number leaves
        // kilobytes at 0.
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

} // namespace ombrix::testSupport
