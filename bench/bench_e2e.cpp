// End-to-end figures of the release server: the binary driven over pipes, the
// test host behind it answering from synthetic view trees (SyntheticTrees.h,
// seed 42). Each figure stands beside its floor where one applies, measured in
// the same iterations:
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
// Two measures of each: the CPU time the server process itself used (all its
// threads, user and system) beside the floor's CPU time in this thread, and the
// wall time of the exchange beside the floor's wall time. On a machine shared
// with other work the wall time counts whatever else runs, and the exchange
// counts this process too (the test host writing the host's answer, the client
// reading the reply): the CPU times count only the work measured. The host
// answers from copies made before the call is timed. The large calls are
// timed after one untimed call of the same kind on each side: a process's
// first large call also pays for growing its heap (page faults on fresh
// memory, costly on a loaded machine), which the ten-snapshot figure shows.
//
// Counters, in the time's unit: serverCpu, floorCpu and xFloorCpu (serverCpu /
// floorCpu); floorWall and xFloorWall (the time / floorWall); text sizes in MB
// (10^6 bytes: hostMB, replyMB), memory in MiB (2^20 bytes: the *MiB counters).
// With repetitions, min and max beside mean and median show the spread.
// bench/e2e-bench.sh builds it and runs it with the machine described.
#include "AllocatorStatistics.h"
#include "CpuTime.h"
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

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ombrix;
using bench::EndToEndServer;
using bench::PreparedAnswers;
using bench::TimedReply;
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

/// What one benchmark's measured runs cost, summed: the server's side and
/// the floor's, each in CPU time and wall time.
struct Costs {
    double serverCpu = 0;
    double wall = 0;
    double floorCpu = 0;
    double floorWall = 0;
    /// False when a process's CPU time could not be read (see processCpuSeconds).
    bool cpuKnown = true;

    void addServer(const TimedReply& timed) {
        wall += timed.wallSeconds;
        if (timed.serverCpuSeconds) {
            serverCpu += *timed.serverCpuSeconds;
        } else {
            cpuKnown = false;
        }
    }

    /// Adds the CPU time a floor process used.
    void addFloorProcess(std::optional<double> seconds) {
        if (seconds) {
            floorCpu += *seconds;
        } else {
            cpuKnown = false;
        }
    }

    /// Runs `work` as (part of) the floor, timing it in this thread.
    template <typename Work> void addFloor(Work&& work) {
        const double cpuBefore = bench::threadCpuSeconds();
        const auto start = Clock::now();
        work();
        floorWall += secondsSince(start);
        floorCpu += bench::threadCpuSeconds() - cpuBefore;
    }

    /// Sets the counters, per iteration in `unitPerSecond`. The CPU times are
    /// left out where this system does not tell a process's.
    void report(benchmark::State& state, double unitPerSecond) const {
        const auto iterations = static_cast<double>(state.iterations());
        if (cpuKnown) {
            state.counters["serverCpu"] = serverCpu * unitPerSecond / iterations;
            state.counters["floorCpu"] = floorCpu * unitPerSecond / iterations;
            state.counters["xFloorCpu"] = floorCpu > 0 ? serverCpu / floorCpu : 0;
        }
        state.counters["floorWall"] = floorWall * unitPerSecond / iterations;
        state.counters["xFloorWall"] = floorWall > 0 ? wall / floorWall : 0;
    }
};

/// The spread over repetitions, beside Google Benchmark's mean and median.
double smallest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}
double largest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

/// Every figure here: the time set by hand, and its spread over repetitions.
void manualTimeWithSpread(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->ComputeStatistics("min", smallest)->ComputeStatistics("max", largest);
}

const std::string initializeLine =
    R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},)"
    R"("clientInfo":{"name":"bench","version":"1"}}})";

// The CPU time of each process here is all it has run from its spawn to the reply.
void BM_StartToInitializeReply(benchmark::State& state) {
    const std::string binary = testSupport::serverBinary();
    Costs costs;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            McpStdioClient server(binary);
            if (!server.request(initializeLine)) state.SkipWithError("no initialize reply");
            TimedReply timed;
            timed.wallSeconds = secondsSince(start);
            timed.serverCpuSeconds = bench::processCpuSeconds(server.pid());
            costs.addServer(timed);
            state.SetIterationTime(timed.wallSeconds);
            server.closeInput();
            server.waitForExit();
        }
        start = Clock::now();
        {
            McpStdioClient echo("/bin/cat");
            if (!echo.request(initializeLine)) state.SkipWithError("cat echoed nothing");
            costs.floorWall += secondsSince(start);
            costs.addFloorProcess(bench::processCpuSeconds(echo.pid()));
        }
    }
    costs.report(state, 1e3);
}
BENCHMARK(BM_StartToInitializeReply)->Apply(manualTimeWithSpread)->Unit(benchmark::kMillisecond)->Iterations(30);

// A call too small to time by the CPU clock one at a time: the CPU times are
// those of the whole loop, in which the server and `cat` each wait while the
// other works.
void BM_PingHostRoundTrip(benchmark::State& state) {
    EndToEndServer server;
    McpStdioClient echo("/bin/cat");
    const std::string pingLine =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"ping_host","arguments":{}}})";
    Costs costs;
    server.settle();
    const std::optional<double> serverBefore = server.serverCpuSeconds();
    const std::optional<double> echoBefore = bench::processCpuSeconds(echo.pid());
    for (auto _ : state) {
        auto start = Clock::now();
        const std::string reply = server.callTool("ping_host");
        const double seconds = secondsSince(start);
        EndToEndServer::requireSuccess("ping_host", reply);
        costs.wall += seconds;
        state.SetIterationTime(seconds);
        start = Clock::now();
        if (!echo.request(pingLine)) state.SkipWithError("cat echoed nothing");
        costs.floorWall += secondsSince(start);
    }
    const std::optional<double> serverAfter = server.serverCpuSeconds();
    const std::optional<double> echoAfter = bench::processCpuSeconds(echo.pid());
    if (serverBefore && serverAfter && echoBefore && echoAfter) {
        costs.serverCpu = *serverAfter - *serverBefore;
        costs.floorCpu = *echoAfter - *echoBefore;
    } else {
        costs.cpuKnown = false;
    }
    costs.report(state, 1e6);
}
BENCHMARK(BM_PingHostRoundTrip)->Apply(manualTimeWithSpread)->Unit(benchmark::kMicrosecond);

void BM_GetHierarchy(benchmark::State& state) {
    const Tree& source = tree(static_cast<std::size_t>(state.range(0)));
    EndToEndServer server;
    auto answers = std::make_shared<PreparedAnswers>(source.resultText);
    server.answerHierarchyWith(answers);
    const auto floor = [&source] {
        benchmark::DoNotOptimize(boostParse(source.resultText));
        benchmark::DoNotOptimize(
            toJsonText(replyLine(recordToJsonText(source.roots, toolResultTextStyle)), stdoutLineStyle));
    };
    // Once untimed on each side, so both are timed with a heap already grown.
    answers->prepare(1);
    server.callToolChecked("get_hierarchy", R"({"targetIdentifier":"t1"})");
    floor();

    Costs costs;
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        answers->prepare(1);
        const TimedReply timed = server.timedCallTool("get_hierarchy", R"({"targetIdentifier":"t1"})");
        replyBytes = EndToEndServer::requireSuccess("get_hierarchy", timed.reply).size();
        costs.addServer(timed);
        state.SetIterationTime(timed.wallSeconds);
        costs.addFloor(floor);
    }
    costs.report(state, 1e3);
    state.counters["hostMB"] = static_cast<double>(answers->lineBytes()) / 1e6;
    state.counters["replyMB"] = static_cast<double>(replyBytes) / 1e6;
}
// At least two seconds a repetition, so that each holds more than one call of 100,000 views.
BENCHMARK(BM_GetHierarchy)
    ->Apply(manualTimeWithSpread)
    ->Arg(10'000)
    ->Arg(100'000)
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

void BM_CaptureSnapshot(benchmark::State& state) {
    const Tree& source = tree(static_cast<std::size_t>(state.range(0)));
    EndToEndServer server;
    auto answers = std::make_shared<PreparedAnswers>(source.resultText);
    server.answerHierarchyWith(answers);
    const auto drop = [&server](const std::string& reply) {
        server.callToolChecked("drop_snapshot",
                               R"({"snapshotIdentifier":")" + EndToEndServer::snapshotIdentifierIn(reply) + "\"}");
    };
    const auto floor = [&source] { benchmark::DoNotOptimize(boostParse(source.resultText)); };
    // Once untimed on each side, so both are timed with a heap already grown.
    answers->prepare(1);
    drop(server.callToolChecked("capture_snapshot", R"({"targetIdentifier":"t1"})"));
    floor();

    Costs costs;
    for (auto _ : state) {
        answers->prepare(1);
        const TimedReply timed = server.timedCallTool("capture_snapshot", R"({"targetIdentifier":"t1"})");
        costs.addServer(timed);
        state.SetIterationTime(timed.wallSeconds);
        drop(EndToEndServer::requireSuccess("capture_snapshot", timed.reply));
        costs.addFloor(floor);
    }
    costs.report(state, 1e3);
    state.counters["hostMB"] = static_cast<double>(answers->lineBytes()) / 1e6;
}
BENCHMARK(BM_CaptureSnapshot)->Apply(manualTimeWithSpread)->Arg(100'000)->MinTime(2)->Unit(benchmark::kMillisecond);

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

    const auto floor = [&] {
        benchmark::DoNotOptimize(
            recordToJsonText(HierarchyDiff::compare(*baseSnapshot, *headSnapshot, options), toolResultTextStyle));
    };
    // Once untimed on each side, so both are timed with a heap already grown.
    server.callToolChecked("diff_snapshots", arguments);
    floor();

    Costs costs;
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        const TimedReply timed = server.timedCallTool("diff_snapshots", arguments);
        replyBytes = EndToEndServer::requireSuccess("diff_snapshots", timed.reply).size();
        costs.addServer(timed);
        state.SetIterationTime(timed.wallSeconds);
        costs.addFloor(floor);
    }
    costs.report(state, 1e3);
    state.counters["replyMB"] = static_cast<double>(replyBytes) / 1e6;
}
BENCHMARK(BM_DiffSnapshots)->Apply(manualTimeWithSpread)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Two captures of a 2,040-deep chain of views with 1,000-character class names
// (2.9 MB of JSON each), every leaf beside the chain rebuilt: a diff that once
// took gigabytes. Counters: the server's CPU time for the diff, its peak
// resident memory before the diff (after the captures) and after it, and the
// reply's size.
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
        const TimedReply timed =
            server.timedCallTool("diff_snapshots", R"({"baseSnapshotIdentifier":")" + identifiers[0] +
                                                       R"(","headSnapshotIdentifier":")" + identifiers[1] + "\"}");
        state.SetIterationTime(timed.wallSeconds);
        const std::size_t replyBytes = EndToEndServer::requireSuccess("diff_snapshots", timed.reply).size();
        if (timed.serverCpuSeconds) state.counters["serverCpu"] = *timed.serverCpuSeconds * 1e3;
        state.counters["replyMB"] = static_cast<double>(replyBytes) / 1e6;
        state.counters["hostMB"] = static_cast<double>(sides[0].size()) / 1e6;
        // The server's memory only where the system tells it (Linux).
        const auto memoryAfter = testSupport::readProcessMemory(server.pid());
        if (memoryBefore && memoryAfter) {
            state.counters["peakBeforeMiB"] = static_cast<double>(memoryBefore->peakKilobytes) / 1024.0;
            state.counters["peakAfterMiB"] = static_cast<double>(memoryAfter->peakKilobytes) / 1024.0;
        }
    }
}
BENCHMARK(BM_DiffDeepChainSnapshots)->Apply(manualTimeWithSpread)->Unit(benchmark::kMillisecond)->Iterations(1);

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
// of the ten captures, and so is serverCpu; firstCpu is the first capture's, in
// a server that has not yet grown its heap. The figures are the counters.
void BM_TenSnapshotsHeld(benchmark::State& state) {
    constexpr int snapshotCount = 10;
    const Tree& source = tree(static_cast<std::size_t>(state.range(0)));
    const double floorBytes = snapshotCount * storedSnapshotBytes(source);
    for (auto _ : state) {
        EndToEndServer server;
        const auto startMemory = testSupport::readProcessMemory(server.pid());
        auto answers = std::make_shared<PreparedAnswers>(source.resultText);
        server.answerHierarchyWith(answers);
        Costs costs;
        double firstCpu = 0;
        for (int index = 0; index < snapshotCount; ++index) {
            answers->prepare(1);
            const TimedReply timed = server.timedCallTool("capture_snapshot", R"({"targetIdentifier":"t1"})");
            EndToEndServer::requireSuccess("capture_snapshot", timed.reply);
            costs.addServer(timed);
            if (index == 0) firstCpu = costs.serverCpu;
        }
        state.SetIterationTime(costs.wall);
        if (costs.cpuKnown) {
            state.counters["serverCpu"] = costs.serverCpu * 1e3;
            state.counters["firstCpu"] = firstCpu * 1e3;
        }
        state.counters["floorMiB"] = floorBytes / (1024.0 * 1024.0);
        state.counters["hostMB"] = static_cast<double>(answers->lineBytes()) / 1e6;
        // The server's memory only where the system tells it (Linux).
        const auto endMemory = testSupport::readProcessMemory(server.pid());
        if (startMemory && endMemory) {
            state.counters["startMiB"] = static_cast<double>(startMemory->residentKilobytes) / 1024.0;
            state.counters["peakMiB"] = static_cast<double>(endMemory->peakKilobytes) / 1024.0;
            state.counters["residentMiB"] = static_cast<double>(endMemory->residentKilobytes) / 1024.0;
            state.counters["xFloor"] = static_cast<double>(endMemory->peakKilobytes) * 1024.0 / floorBytes;
        }
    }
}
BENCHMARK(BM_TenSnapshotsHeld)->Apply(manualTimeWithSpread)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
