// ombrix-soak: one long run of the real server binary against a misbehaving
// test host. It sends a million small requests (OMBRIX_SOAK_REQUESTS) over the
// pipes, mostly cheap host-bound tool calls, and some lines that get no reply, and checks that every request
// is answered exactly once with the answer its host fate calls for, that the server never stops, and that its
// resident memory stays flat after warm-up. Prints a report; exits 0 only when every check holds.
//
//   OMBRIX_SOAK_REQUESTS=20000 OMBRIX_SOAK_STALLS=1 build/release/tests/ombrix-soak
#include "soak/SoakDriver.h"
#include "support/ServerBinary.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

using ombrix::soak::MemoryReading;
using ombrix::soak::SoakConfig;
using ombrix::soak::SoakDriver;
using ombrix::soak::SoakResult;
using ombrix::testSupport::serverBinary;

// Resident memory may grow this much from the first sample after warm-up to
// the last before a leak is suspected: loose, since the allocator keeps what
// it once held, and a leak of a few bytes per request shows anyway over a million.
constexpr std::uint64_t allowedGrowthKilobytes = 20 * 1024;

std::string mebibytes(std::uint64_t kilobytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(kilobytes) / 1024.0);
    return text;
}

void printCounts(const char* title, const std::map<std::string, std::uint64_t>& counts) {
    std::printf("%s\n", title);
    if (counts.empty()) std::printf("  (none)\n");
    for (const auto& [name, count] : counts)
        std::printf("  %10llu  %s\n", static_cast<unsigned long long>(count), name.c_str());
}

void printReport(const SoakConfig& config, const SoakResult& result, const SoakDriver& driver) {
    const auto& checker = driver.checker();
    const double seconds = result.elapsed.count();
    std::printf("ombrix-mcp soak: %llu requests, seed %llu, window %zu, %llu stalls\n",
                static_cast<unsigned long long>(config.requests), static_cast<unsigned long long>(config.seed),
                config.window, static_cast<unsigned long long>(config.stalls));
    std::printf("duration %.1f s, %.0f requests/s (%llu lines sent, %llu replies)\n", seconds,
                seconds > 0 ? static_cast<double>(result.requestsSent) / seconds : 0.0,
                static_cast<unsigned long long>(result.linesSent), static_cast<unsigned long long>(checker.replies()));
    printCounts("answers by kind:", checker.answersByKind());
    printCounts("notifications by method:", checker.notificationsByMethod());
    std::printf("host: %zu connections, %llu idle closes\n", result.hostConnections,
                static_cast<unsigned long long>(result.idleCloses));
    printCounts("server log lines by kind:", result.logLines);
    for (const std::string& line : result.otherLogLines) std::printf("    e.g. %s\n", line.c_str());
    if (!result.memory.empty()) {
        const auto& first = result.memory.first();
        const auto& last = result.memory.last();
        const auto& largest = result.memory.largest();
        std::printf(
            "server memory (VmRSS, %zu samples): first %s (after %llu requests), last %s, max %s "
            "(after %llu); "
            "peak VmHWM %s\n",
            result.memory.size(), mebibytes(first.reading.residentKilobytes).c_str(),
            static_cast<unsigned long long>(first.requestsSent), mebibytes(last.reading.residentKilobytes).c_str(),
            mebibytes(largest.reading.residentKilobytes).c_str(), static_cast<unsigned long long>(largest.requestsSent),
            mebibytes(last.reading.peakKilobytes).c_str());
    }
}

/// Prints each check; true when all hold.
bool judge(const SoakConfig& config, const SoakResult& result, const SoakDriver& driver) {
    const auto& checker = driver.checker();
    bool allHold = true;
    auto check = [&](bool holds, const std::string& what) {
        std::printf("  [%s] %s\n", holds ? "ok" : "FAILED", what.c_str());
        allHold = allHold && holds;
    };
    std::printf("checks:\n");
    check(checker.faultCount() == 0, "every reply is the right one, exactly once and in order (" +
                                         std::to_string(checker.faultCount()) + " faults)");
    check(result.requestsSent == config.requests && checker.outstanding() == 0,
          "every message sent and every request answered (" + std::to_string(checker.outstanding()) + " outstanding)");
    check(result.unplannedRequests == 0 && result.untakenFates == 0 && checker.unsettledFates() == 0,
          "every planned host fate was taken by exactly one bridge request");
    check(result.runningAtEnd, "the server ran to the end");
    check(result.exitStatus && result.exitStatus->exited && result.exitStatus->code == 0,
          "the server exited with status 0 at the end of its input");
    if (!ombrix::testSupport::processMemoryReadable) {
        std::printf("  [skipped] resident memory: this system has no /proc to read it from\n");
    } else if (result.memory.size() >= 2) {
        const std::uint64_t first = result.memory.first().reading.residentKilobytes;
        const std::uint64_t last = result.memory.last().reading.residentKilobytes;
        check(last <= first + allowedGrowthKilobytes, "resident memory after warm-up grew by at most 20 MiB (" +
                                                          mebibytes(last > first ? last - first : 0) + ")");
    } else {
        check(false, "resident memory sampled at least twice");
    }
    for (const std::string& fault : checker.faults()) std::printf("  fault: %s\n", fault.c_str());
    return allHold;
}

} // namespace

int main() {
    try {
        const SoakConfig config = SoakConfig::fromEnvironment(serverBinary());
        SoakDriver driver(config);
        const SoakResult result = driver.run();
        printReport(config, result, driver);
        const bool passed = judge(config, result, driver);
        std::printf("soak: %s\n", passed ? "passed" : "FAILED");
        return passed ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ombrix-soak: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
