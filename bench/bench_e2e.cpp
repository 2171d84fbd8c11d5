// End-to-end figures of the release server: the binary driven over pipes, the
// test host behind it answering from synthetic view trees (SyntheticTrees.h,
// seed 42). Each figure stands beside its floor where one applies, measured in
// the same iterations so both see the same machine load:
//
//   start-up to the initialize reply   floor: start `cat` and have it echo the same line
//   ping_host round trip               floor: the same line echoed by a running `cat`
//   get_hierarchy of N views           floor: boost::json::parse of the host's bytes plus
//                                      our JsonWriter writing the tool's text and the reply line
//   capture_snapshot of 100,000 views  floor: boost::json::parse of the host's bytes
//   diff_snapshots of two of them      floor: the diff engine in-process, plus writing its result
//   diff_snapshots of two deep chains  (2,040 levels of long class names) no floor; peak memory
//   ten snapshots held: peak memory    floor: ten times the heap one stored snapshot takes in-process
//
// Counters: floor (same unit as the time), xFloor (time / floor), and sizes in MB.
// bench/e2e-bench.sh builds it and runs it with the machine described.
#include "AllocatorStatistics.h"
#include "EndToEndServer.h"
#include "SyntheticTrees.h"
#include "TreeMutations.h"

#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/models/RecordCoding.h"
#include "core/snapshots/HierarchyDiff.h"
#include "core/snapshots/HierarchySnapshot.h"
#include "server/MemoryTuning.h"
#include "support/ProcessMemory.h"
#include "support/ServerBinary.h"

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ombrix;
using bench::EndToEndServer;
using bench::PreparedAnswers;
using testSupport::McpStdioClient;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t treeSeed = 42;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

/// A synthetic tree and the host's answer holding it, made once per size.
struct Tree {
    std::vector<ViewNode> roots;
    std::string resultText; // a HierarchyReadResult, as the host's response carries it
};

const Tree& tree(std::size_t nodeCount, bool rebuiltTenth = false) {
    static std::map<std::pair<std::size_t, bool>, std::unique_ptr<Tree>> made;
    auto& entry = made[{nodeCount, rebuiltTenth}];
    if (!entry) {
        entry = std::make_unique<Tree>();
        entry->roots = bench::makeSyntheticTree(nodeCount, treeSeed);
        if (rebuiltTenth) bench::rebuildSubtrees(entry->roots, 100, 7);
        entry->resultText = bench::syntheticHierarchyJson(entry->roots);
    }
    return *entry;
}

boost::json::value boostParse(const std::string& text) {
    boost::json::parse_options options;
    options.max_depth = maximumJsonDepth;
    return boost::json::parse(text, {}, options);
}

std::unique_ptr<HierarchySnapshot> snapshotOf(std::string identifier, std::vector<ViewNode> roots) {
    return std::make_unique<HierarchySnapshot>(std::move(identifier), "t1", std::nullopt,
                                               std::chrono::system_clock::time_point{}, std::move(roots));
}

/// The reply line of a tool call whose result is `text`.
JsonValue replyLine(std::string text) {
    return JsonValue::object(
        {{"jsonrpc", JsonValue::string("2.0")},
         {"id", JsonValue::integer(1)},
         {"result",
          JsonValue::object(
              {{"content", JsonValue::array({JsonValue::object(
                               {{"type", JsonValue::string("text")}, {"text", JsonValue::string(std::move(text))}})})},
               {"isError", JsonValue::boolean(false)}})}});
}

/// Sets the floor counters from the summed times of the measured runs.
void reportFloor(benchmark::State& state, double measuredSeconds, double floorSeconds, double unitPerSecond) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floor"] = floorSeconds * unitPerSecond / iterations;
    state.counters["xFloor"] = floorSeconds > 0 ? measuredSeconds / floorSeconds : 0;
}

const std::string initializeLine =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},)"
    R"("clientInfo":{"name":"bench","version":"1"}}})";

void BM_StartToInitializeReply(benchmark::State& state) {
    const std::string binary = testSupport::serverBinary();
    double measured = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            McpStdioClient server(binary);
            if (!server.request(initializeLine)) state.SkipWithError("no initialize reply");
            const double seconds = secondsSince(start);
            measured += seconds;
            state.SetIterationTime(seconds);
            server.closeInput();
            server.waitForExit();
        }
        start = Clock::now();
        {
            McpStdioClient echo("/bin/cat");
            if (!echo.request(initializeLine)) state.SkipWithError("cat echoed nothing");
            floor += secondsSince(start);
        }
    }
    reportFloor(state, measured, floor, 1e3);
}
BENCHMARK(BM_StartToInitializeReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PingHostRoundTrip(benchmark::State& state) {
    EndToEndServer server;
    McpStdioClient echo("/bin/cat");
    const std::string pingLine =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ping_host","arguments":{}}})";
    double measured = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const std::string reply = server.callTool("ping_host");
        const double seconds = secondsSince(start);
        EndToEndServer::requireSuccess("ping_host", reply);
        measured += seconds;
        state.SetIterationTime(seconds);
        start = Clock::now();
        if (!echo.request(pingLine)) state.SkipWithError("cat echoed nothing");
        floor += secondsSince(start);
    }
    reportFloor(state, measured, floor, 1e6);
}
BENCHMARK(BM_PingHostRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GetHierarchy(benchmark::State& state) {
    const Tree& source = tree(static_cast<std::size_t>(state.range(0)));
    EndToEndServer server;
    auto answers = std::make_shared<PreparedAnswers>(source.resultText);
    server.answerHierarchyWith(answers);
    double measured = 0;
    double floor = 0;
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        answers->prepare(1);
        auto start = Clock::now();
        const std::string reply = server.callTool("get_hierarchy", R"({"targetIdentifier":"t1"})");
        const double seconds = secondsSince(start);
        replyBytes = EndToEndServer::requireSuccess("get_hierarchy", reply).size();
        measured += seconds;
        state.SetIterationTime(seconds);

        start = Clock::now();
        benchmark::DoNotOptimize(boostParse(source.resultText));
        benchmark::DoNotOptimize(
            toJsonText(replyLine(recordToJsonText(source.roots, toolResultTextStyle)), stdoutLineStyle));
        floor += secondsSince(start);
    }
    reportFloor(state, measured, floor, 1e3);
    state.counters["hostMB"] = static_cast<double>(answers->lineBytes()) / 1e6;
    state.counters["replyMB"] = static_cast<double>(replyBytes) / 1e6;
}
BENCHMARK(BM_GetHierarchy)->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CaptureSnapshot(benchmark::State& state) {
    const Tree& source = tree(static_cast<std::size_t>(state.range(0)));
    EndToEndServer server;
    auto answers = std::make_shared<PreparedAnswers>(source.resultText);
    server.answerHierarchyWith(answers);
    double measured = 0;
    double floor = 0;
    for (auto _ : state) {
        answers->prepare(1);
        auto start = Clock::now();
        const std::string reply = server.callTool("capture_snapshot", R"({"targetIdentifier":"t1"})");
        const double seconds = secondsSince(start);
        measured += seconds;
        state.SetIterationTime(seconds);
        EndToEndServer::requireSuccess("capture_snapshot", reply);
        server.callToolChecked("drop_snapshot",
                               R"({"snapshotIdentifier":")" + EndToEndServer::snapshotIdentifierIn(reply) + "\"}");

        start = Clock::now();
        benchmark::DoNotOptimize(boostParse(source.resultText));
        floor += secondsSince(start);
    }
    reportFloor(state, measured, floor, 1e3);
    state.counters["hostMB"] = static_cast<double>(answers->lineBytes()) / 1e6;
}
BENCHMARK(BM_CaptureSnapshot)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The head has about a tenth of its views rebuilt as new objects, the costlier
// of the diff scenarios in bench_snapshots.
void BM_DiffSnapshots(benchmark::State& state) {
    const auto nodeCount = static_cast<std::size_t>(state.range(0));
    const Tree& base = tree(nodeCount);
    const Tree& head = tree(nodeCount, true);
    EndToEndServer server;
    std::string identifiers[2];
    for (int side = 0; side < 2; ++side) {
        auto answers = std::make_shared<PreparedAnswers>(side == 0 ? base.resultText : head.resultText);
        server.answerHierarchyWith(answers);
        identifiers[side] = EndToEndServer::snapshotIdentifierIn(
            server.callToolChecked("capture_snapshot", R"({"targetIdentifier":"t1"})"));
    }
    const std::string arguments =
        R"({"baseSnapshotIdentifier":")" + identifiers[0] + R"(","headSnapshotIdentifier":")" + identifiers[1] + "\"}";
    const auto baseSnapshot = snapshotOf("base", base.roots);
    const auto headSnapshot = snapshotOf("head", head.roots);
    const HierarchyDiffOptions options{std::nullopt, {"structure", "frames", "visibility"}, 0.5, 0.001, 100};

    double measured = 0;
    double floor = 0;
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const std::string reply = server.callTool("diff_snapshots", arguments);
        const double seconds = secondsSince(start);
        replyBytes = EndToEndServer::requireSuccess("diff_snapshots", reply).size();
        measured += seconds;
        state.SetIterationTime(seconds);

        start = Clock::now();
        benchmark::DoNotOptimize(
            recordToJsonText(HierarchyDiff::compare(*baseSnapshot, *headSnapshot, options), toolResultTextStyle));
        floor += secondsSince(start);
    }
    reportFloor(state, measured, floor, 1e3);
    state.counters["replyMB"] = static_cast<double>(replyBytes) / 1e6;
}
BENCHMARK(BM_DiffSnapshots)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Two captures of a 2,040-deep chain of views with 1,000-character class names
// (2.9 MB of JSON each), every leaf beside the chain rebuilt: a diff that once
// took gigabytes. Counters: the server's peak resident memory before the diff
// (after the captures) and after it, and the reply's size.
void BM_DiffDeepChainSnapshots(benchmark::State& state) {
    const std::string sides[2] = {bench::syntheticHierarchyJson(bench::makeDeepChainTree(2040, 1000, 1, true)),
                                  bench::syntheticHierarchyJson(bench::makeDeepChainTree(2040, 1000, 2, true))};
    for (auto _ : state) {
        EndToEndServer server;
        std::string identifiers[2];
        for (int side = 0; side < 2; ++side) {
            auto answers = std::make_shared<PreparedAnswers>(sides[side]);
            server.answerHierarchyWith(answers);
            identifiers[side] = EndToEndServer::snapshotIdentifierIn(
                server.callToolChecked("capture_snapshot", R"({"targetIdentifier":"t1"})"));
        }
        const auto memoryBefore = testSupport::readProcessMemory(server.pid());
        const auto start = Clock::now();
        const std::string reply =
            server.callTool("diff_snapshots", R"({"baseSnapshotIdentifier":")" + identifiers[0] +
                                                  R"(","headSnapshotIdentifier":")" + identifiers[1] + "\"}");
        state.SetIterationTime(secondsSince(start));
        const std::size_t replyBytes = EndToEndServer::requireSuccess("diff_snapshots", reply).size();
        state.counters["replyMB"] = static_cast<double>(replyBytes) / 1e6;
        state.counters["hostMB"] = static_cast<double>(sides[0].size()) / 1e6;
        // The server's memory only where the system tells it (Linux).
        const auto memoryAfter = testSupport::readProcessMemory(server.pid());
        if (memoryBefore && memoryAfter) {
            state.counters["peakBeforeMB"] = static_cast<double>(memoryBefore->peakKilobytes) / 1024.0;
            state.counters["peakAfterMB"] = static_cast<double>(memoryAfter->peakKilobytes) / 1024.0;
        }
    }
}
BENCHMARK(BM_DiffDeepChainSnapshots)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

/// Heap bytes one stored snapshot of `source` holds in this process: the tree
/// decoded from the host's text, then indexed.
double storedSnapshotBytes(const Tree& source) {
    const std::size_t before = bench::heapBytesInUse();
    auto snapshot = snapshotOf("one", decodeRecordFromJson<HierarchyReadResult>(source.resultText).roots);
    const std::size_t after = bench::heapBytesInUse();
    benchmark::DoNotOptimize(snapshot->nodeCount());
    return static_cast<double>(after - before);
}

// A fresh server holding ten snapshots, the store's capacity. The time is that
// of the ten captures; the figures are the counters.
void BM_TenSnapshotsHeld(benchmark::State& state) {
    constexpr int snapshotCount = 10;
    const Tree& source = tree(static_cast<std::size_t>(state.range(0)));
    const double floorBytes = snapshotCount * storedSnapshotBytes(source);
    for (auto _ : state) {
        EndToEndServer server;
        const auto startMemory = testSupport::readProcessMemory(server.pid());
        auto answers = std::make_shared<PreparedAnswers>(source.resultText);
        server.answerHierarchyWith(answers);
        double seconds = 0;
        for (int index = 0; index < snapshotCount; ++index) {
            answers->prepare(1);
            const auto start = Clock::now();
            const std::string reply = server.callTool("capture_snapshot", R"({"targetIdentifier":"t1"})");
            seconds += secondsSince(start);
            EndToEndServer::requireSuccess("capture_snapshot", reply);
        }
        state.SetIterationTime(seconds);
        state.counters["floorMB"] = floorBytes / (1024.0 * 1024.0);
        state.counters["hostMB"] = static_cast<double>(answers->lineBytes()) / 1e6;
        // The server's memory only where the system tells it (Linux).
        const auto endMemory = testSupport::readProcessMemory(server.pid());
        if (startMemory && endMemory) {
            state.counters["startMB"] = static_cast<double>(startMemory->residentKilobytes) / 1024.0;
            state.counters["peakMB"] = static_cast<double>(endMemory->peakKilobytes) / 1024.0;
            state.counters["residentMB"] = static_cast<double>(endMemory->residentKilobytes) / 1024.0;
            state.counters["xFloor"] = static_cast<double>(endMemory->peakKilobytes) * 1024.0 / floorBytes;
        }
    }
}
BENCHMARK(BM_TenSnapshotsHeld)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The floors run in this process: tune its allocator as the server binary does.
    tuneMemoryAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
