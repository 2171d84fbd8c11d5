// Tool calls through the whole server, in process: a tools/call line is decoded,
// answered by the session and the server (through the host client, a real
// socket and the test host on its own thread) and the reply line is written to
// /dev/null by the stdout writer. Beside them, the floors measured in the same
// run: Boost.JSON's parse of the host's reply plus writing the same reply line,
// and the diff engine alone.
#include "CountingHeap.h"
#include "SyntheticTrees.h"
#include "TreeMutations.h"

#include "core/bridge/HostClient.h"
#include "core/json/JsonReader.h"
#include "core/snapshots/HierarchyDiff.h"
#include "mcp/JsonRpcMessage.h"
#include "mcp/Session.h"
#include "mcp/StdoutWriter.h"
#include "server/MemoryTuning.h"
#include "server/OmbrixServer.h"
#include "support/TestHost.h"

#include <benchmark/benchmark.h>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/json/parse.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ombrix;
namespace asio = boost::asio;

/// Measures the heap peak above the level at construction.
class PeakHeap {
public:
    PeakHeap() : baseline_(liveHeapBytes) { peakHeapBytes = liveHeapBytes; }
    [[nodiscard]] double megabytes() const { return static_cast<double>(peakHeapBytes - baseline_) / 1e6; }

private:
    std::int64_t baseline_;
};

// The tree of one size, its host reply result and the head of a diff, made once.
struct Material {
    std::vector<ViewNode> tree;
    std::string resultJson; // {"roots":[...]}
    std::vector<ViewNode> movedHead;
};

const Material& material(std::size_t nodeCount) {
    static std::map<std::size_t, std::unique_ptr<Material>> made;
    auto& entry = made[nodeCount];
    if (!entry) {
        entry = std::make_unique<Material>();
        entry->tree = bench::makeSyntheticTree(nodeCount, 42);
        entry->resultJson = bench::syntheticHierarchyJson(entry->tree);
        entry->movedHead = entry->tree;
        bench::moveFrames(entry->movedHead, 50, 7);
    }
    return *entry;
}

/// The server with its session, host client and test host, answering lines
/// the way the stdio transport does, with replies written to /dev/null.
class ServerUnderTest {
public:
    ServerUnderTest()
        : nullOutput_(::open("/dev/null", O_WRONLY | O_CLOEXEC)), writer_(nullOutput_),
          server_(std::make_unique<HostClient>(context_.get_executor(),
                                               HostClient::Configuration{host_.socketPath(), 60.0}, Logger("bench"))),
          session_(mcp::Session::create(server_)) {
        answer(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25"}})");
    }
    ~ServerUnderTest() { ::close(nullOutput_); }
    ServerUnderTest(const ServerUnderTest&) = delete;
    ServerUnderTest& operator=(const ServerUnderTest&) = delete;

    /// Answers "hierarchy.read" with `resultJson`, encoded once; each answer
    /// only splices in the request's identifier.
    void answerHierarchyReads(const std::string& resultJson) {
        const std::string marker = "IDENTIFIER";
        const std::string line = R"({"kind":"response","id":")" + marker + R"(","result":)" + resultJson + "}\n";
        const std::size_t split = line.find(marker);
        head_ = line.substr(0, split);
        tail_ = line.substr(split + marker.size());
        host_.onMethod("hierarchy.read", testSupport::HostReply::raw([this](const std::string& identifier) {
                           return std::vector<std::string>{head_ + identifier + tail_};
                       }));
    }

    /// One input line through decoding, the session and the server, its reply
    /// written; returns the reply line's length.
    std::size_t answer(std::string_view line) {
        std::vector<mcp::JsonRpcMessage> messages = mcp::decodeJsonRpcLine(line);
        std::optional<JsonValue> reply;
        bool finished = false;
        std::exception_ptr failure;
        asio::co_spawn(
            context_, [&]() -> asio::awaitable<void> { reply = co_await session_->handleLine(std::move(messages)); },
            [&](std::exception_ptr error) {
                failure = error;
                finished = true;
            });
        // The connection's reader would keep run() going: run until this call is done.
        // The loop stops whenever it runs out of work (before the first
        // connection there is none left once a line is answered).
        context_.restart();
        while (!finished && context_.run_one() > 0) {}
        if (failure) std::rethrow_exception(failure);
        if (!finished || !reply) throw std::runtime_error("the line was not answered");
        std::string text = toJsonText(*reply, stdoutLineStyle);
        const std::size_t length = text.size();
        writer_.writeLine(std::move(text));
        return length;
    }

    OmbrixServer& server() { return server_; }

private:
    asio::io_context context_;
    testSupport::TestHost host_{testSupport::TestHost::Options{.recordFrames = false}};
    int nullOutput_;
    mcp::StdoutWriter writer_;
    OmbrixServer server_;
    std::shared_ptr<mcp::Session> session_;
    std::string head_;
    std::string tail_;
};

std::string toolCallLine(int identifier, std::string_view name, std::string_view argumentsJson) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(identifier) + R"(,"method":"tools/call","params":{"name":")" +
           std::string(name) + R"(","arguments":)" + std::string(argumentsJson) + "}}";
}

// Answers `line` once per iteration, keeping the heap peak of the calls.
struct CallFigures {
    std::size_t replyBytes = 0;
    double peakHeapMegabytes = 0;
};

CallFigures answerRepeatedly(benchmark::State& state, ServerUnderTest& setup, const std::string& line) {
    CallFigures figures;
    countHeapOnThisThread = true;
    for (auto _ : state) {
        const PeakHeap heap;
        figures.replyBytes = setup.answer(line);
        figures.peakHeapMegabytes = std::max(figures.peakHeapMegabytes, heap.megabytes());
    }
    countHeapOnThisThread = false;
    return figures;
}

// get_hierarchy from the request line to the reply line.
void BM_GetHierarchyThroughServer(benchmark::State& state) {
    const Material& trees = material(static_cast<std::size_t>(state.range(0)));
    ServerUnderTest setup;
    setup.answerHierarchyReads(trees.resultJson);
    const std::string line = toolCallLine(1, "get_hierarchy", R"({"targetIdentifier":"t"})");
    const CallFigures figures = answerRepeatedly(state, setup, line);
    state.counters["hostReplyMB"] = static_cast<double>(trees.resultJson.size()) / 1e6;
    state.counters["replyLineMB"] = static_cast<double>(figures.replyBytes) / 1e6;
    state.counters["peakHeapMB"] = figures.peakHeapMegabytes;
}

// The floors, in the same run: Boost.JSON's parse of the host's reply line,
// then the reply line written to /dev/null by the same writer. `encodeText`:
// the roots' text in the tool-result form is written too (from records decoded
// beforehand), as the reply must hold it; otherwise that text is ready-made.
void floorBoostParsePlusReplyLine(benchmark::State& state, bool encodeText) {
    const Material& trees = material(static_cast<std::size_t>(state.range(0)));
    const std::string hostReply =
        R"({"kind":"response","id":"8D0A5A44-2E0B-4A5C-9D7B-3C1E5F6A7B8C","result":)" + trees.resultJson + "}";
    const std::string readyText = recordToJsonText(trees.tree, toolResultTextStyle);
    auto replyLine = [](std::string text) {
        return JsonValue::object(
            {{"jsonrpc", JsonValue::string("2.0")},
             {"id", JsonValue::integer(1)},
             {"result",
              JsonValue::object(
                  {{"content", JsonValue::array({JsonValue::object({{"type", JsonValue::string("text")},
                                                                    {"text", JsonValue::string(std::move(text))}})})},
                   {"isError", JsonValue::boolean(false)}})}});
    };
    const int nullOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    mcp::StdoutWriter writer(nullOutput);
    boost::json::parse_options options;
    options.max_depth = maximumJsonDepth;
    countHeapOnThisThread = true;
    double peak = 0;
    for (auto _ : state) {
        const PeakHeap heap;
        benchmark::DoNotOptimize(boost::json::parse(hostReply, {}, options));
        writer.write(replyLine(encodeText ? recordToJsonText(trees.tree, toolResultTextStyle) : readyText));
        peak = std::max(peak, heap.megabytes());
    }
    countHeapOnThisThread = false;
    ::close(nullOutput);
    state.counters["peakHeapMB"] = peak;
}

void BM_FloorParseAndLine(benchmark::State& state) { floorBoostParsePlusReplyLine(state, false); }

void BM_FloorParseTextAndLine(benchmark::State& state) { floorBoostParsePlusReplyLine(state, true); }

// diff_snapshots of two stored snapshots (about 5% of the views moved), from
// the request line to the reply line.
void BM_DiffSnapshotsThroughServer(benchmark::State& state) {
    const Material& trees = material(static_cast<std::size_t>(state.range(0)));
    ServerUnderTest setup;
    SnapshotStore& store = setup.server().snapshotStore();
    store.store("t", std::nullopt, trees.tree, std::chrono::system_clock::now());
    store.store("t", std::nullopt, trees.movedHead, std::chrono::system_clock::now());
    const std::string line = toolCallLine(
        1, "diff_snapshots", R"({"baseSnapshotIdentifier":"snapshot-1","headSnapshotIdentifier":"snapshot-2"})");
    const CallFigures figures = answerRepeatedly(state, setup, line);
    state.counters["replyLineKB"] = static_cast<double>(figures.replyBytes) / 1e3;
    state.counters["peakHeapMB"] = figures.peakHeapMegabytes;
}

// The diff engine alone on the same two snapshots, with the server's defaults.
void BM_DiffEngineAlone(benchmark::State& state) {
    const Material& trees = material(static_cast<std::size_t>(state.range(0)));
    const HierarchySnapshot base("snapshot-1", "t", std::nullopt, {}, trees.tree);
    const HierarchySnapshot head("snapshot-2", "t", std::nullopt, {}, trees.movedHead);
    const HierarchyDiffOptions options{std::nullopt, {"structure", "frames", "visibility"}, 0.5, 0.001, 100};
    for (auto _ : state) benchmark::DoNotOptimize(HierarchyDiff::compare(base, head, options));
}

void treeSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_FloorParseAndLine)->Apply(treeSizes);
BENCHMARK(BM_FloorParseTextAndLine)->Apply(treeSizes);
BENCHMARK(BM_GetHierarchyThroughServer)->Apply(treeSizes);
BENCHMARK(BM_DiffEngineAlone)->Apply(treeSizes);
BENCHMARK(BM_DiffSnapshotsThroughServer)->Apply(treeSizes);

} // namespace

int main(int argc, char** argv) {
    // As the server binary does at start-up.
    tuneMemoryAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
