// How quickly the server answers a client: process start to the initialize
// reply, and request-to-reply round trips of tools/list and ping over the pipes.
#include "support/McpStdioClient.h"
#include "support/ServerBinary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using ombrix::testSupport::McpStdioClient;
using ombrix::testSupport::requestLine;
using ombrix::testSupport::serverBinary;

// SkipWithError reports the benchmark as failed, and the running loop ends at its next check.
void requireReply(const std::optional<std::string>& reply, benchmark::State& state) {
    if (!reply) {
        state.SkipWithError("the server did not reply");
    }
}

void BM_StartToInitializeReply(benchmark::State& state) {
    const std::string binary = serverBinary();
    for (auto _ : state) {
        // The clock spans launching the process through the initialize reply. Shutdown at the end
        // of the iteration is left out of the reported time.
        const auto start = std::chrono::steady_clock::now();
        McpStdioClient client(binary);
        const auto reply = client.initialize();
        const auto end = std::chrono::steady_clock::now();
        requireReply(reply, state);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        client.closeInput();
        // Each process is waited for before the next iteration starts a new one, so servers do not
        // pile up.
        client.waitForExit();
    }
}
// Manual time reports the measured spans; 50 iterations over 5 repetitions start 250 processes.
BENCHMARK(BM_StartToInitializeReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5);

void roundTrip(benchmark::State& state, const std::string& line) {
    // One server is started and initialized before the loop, so each iteration times only a single
    // request and its reply.
    McpStdioClient client(serverBinary());
    requireReply(client.initialize(), state);
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        const auto reply = client.request(line);
        requireReply(reply, state);
        // Keeps the last reply's size for the counter, or 0 if no reply came.
        replyBytes = reply ? reply->size() : 0;
    }
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
}

void BM_ToolsListRoundTrip(benchmark::State& state) { roundTrip(state, requestLine(1, "tools/list")); }
BENCHMARK(BM_ToolsListRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_PingRoundTrip(benchmark::State& state) { roundTrip(state, requestLine(1, "ping")); }
BENCHMARK(BM_PingRoundTrip)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
