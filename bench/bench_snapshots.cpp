// Snapshot indexing, diffing and the memory a stored snapshot takes, on
// synthetic trees of 10,000 and 100,000 views, against Boost.JSON's DOM parse of
// the same tree's JSON text as the yardstick.
#include "CountingHeap.h"
#include "SyntheticTrees.h"
#include "TreeMutations.h"

#include "core/json/JsonReader.h"
#include "core/models/RecordCoding.h"
#include "core/snapshots/HierarchyDiff.h"
#include "core/snapshots/HierarchySnapshot.h"
#include "core/snapshots/SnapshotNodeIndex.h"

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace ombrix;

enum class Scenario { identical, rebuiltSubtrees, movedFrames };

// One tree size's material, made once: the base tree, its JSON text, and the
// head tree of each scenario.
struct Material {
    std::string jsonText;
    std::vector<ViewNode> base;
    std::map<Scenario, std::vector<ViewNode>> heads;
};

const Material& material(std::size_t nodeCount) {
    static std::map<std::size_t, std::unique_ptr<Material>> made;
    auto& entry = made[nodeCount];
    if (!entry) {
        entry = std::make_unique<Material>();
        entry->base = bench::makeSyntheticTree(nodeCount, 42);
        entry->jsonText = bench::syntheticHierarchyJson(entry->base);
        entry->heads[Scenario::identical] = entry->base;
        entry->heads[Scenario::rebuiltSubtrees] = entry->base;
        bench::rebuildSubtrees(entry->heads[Scenario::rebuiltSubtrees], 100, 7);
        entry->heads[Scenario::movedFrames] = entry->base;
        bench::moveFrames(entry->heads[Scenario::movedFrames], 50, 7);
    }
    return *entry;
}

std::unique_ptr<HierarchySnapshot> snapshotOf(std::string identifier, std::vector<ViewNode> roots) {
    return std::make_unique<HierarchySnapshot>(std::move(identifier), "target", std::nullopt,
                                               std::chrono::system_clock::time_point{}, std::move(roots));
}

void BM_BoostJsonParse(benchmark::State& state) {
    const std::string& text = material(static_cast<std::size_t>(state.range(0))).jsonText;
    boost::json::parse_options options;
    options.max_depth = maximumJsonDepth;
    for (auto _ : state) {
        benchmark::DoNotOptimize(boost::json::parse(text, {}, options));
    }
    state.counters["jsonMB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_IndexBuild(benchmark::State& state) {
    const std::vector<ViewNode>& roots = material(static_cast<std::size_t>(state.range(0))).base;
    for (auto _ : state) {
        const SnapshotNodeIndex index(roots);
        benchmark::DoNotOptimize(index.nodeCount());
    }
}

void BM_Diff(benchmark::State& state, Scenario scenario) {
    const Material& trees = material(static_cast<std::size_t>(state.range(0)));
    const auto base = snapshotOf("snapshot-1", trees.base);
    const auto head = snapshotOf("snapshot-2", trees.heads.at(scenario));
    const HierarchyDiffOptions options{std::nullopt, {"structure", "frames", "visibility"}, 0.5, 0.001, 100};
    HierarchyDiffResult last;
    for (auto _ : state) {
        last = HierarchyDiff::compare(*base, *head, options);
        benchmark::DoNotOptimize(last);
    }
    state.counters["surviving"] = static_cast<double>(last.survivingNodeCount);
    state.counters["added"] = static_cast<double>(last.addedTotalCount);
    state.counters["removed"] = static_cast<double>(last.removedTotalCount);
    state.counters["replaced"] = static_cast<double>(last.replacedTotalCount);
    state.counters["changed"] = static_cast<double>(last.changedTotalCount);
}

// A deep chain of views with long class names, every leaf beside it rebuilt:
// the diff pairs one rebuild per level, each at a path as long as the chain above
// it. Time and the heap the comparison takes at its peak, with the tree's JSON
// size. The third argument puts the leaves after the chain views, so that the
// entries returned are the deepest ones and their path texts the longest.
void BM_DiffDeepChain(benchmark::State& state) {
    const auto depth = static_cast<std::size_t>(state.range(0));
    const auto nameLength = static_cast<std::size_t>(state.range(1));
    const bool leavesFirst = state.range(2) == 0;
    const auto base = snapshotOf("snapshot-1", bench::makeDeepChainTree(depth, nameLength, 1, leavesFirst));
    const auto head = snapshotOf("snapshot-2", bench::makeDeepChainTree(depth, nameLength, 2, leavesFirst));
    const HierarchyDiffOptions options{std::nullopt, {"structure", "frames", "visibility"}, 0.5, 0.001, 100};
    std::int64_t peakBytes = 0;
    std::int64_t replaced = 0;
    std::int64_t returnedPathBytes = 0;
    for (auto _ : state) {
        countHeapOnThisThread = true;
        const std::int64_t before = liveHeapBytes;
        peakHeapBytes = before;
        const HierarchyDiffResult result = HierarchyDiff::compare(*base, *head, options);
        peakBytes = std::max(peakBytes, peakHeapBytes - before);
        countHeapOnThisThread = false;
        replaced = result.replacedTotalCount;
        returnedPathBytes = 0;
        for (const ReplacedSnapshotNode& entry : result.replaced) {
            returnedPathBytes += std::ssize(entry.structuralPath) + std::ssize(entry.pathDescription);
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["jsonMB"] = static_cast<double>(bench::syntheticHierarchyJson(base->roots()).size()) / 1e6;
    state.counters["peakMB"] = static_cast<double>(peakBytes) / 1e6;
    state.counters["replaced"] = static_cast<double>(replaced);
    state.counters["returnedPathMB"] = static_cast<double>(returnedPathBytes) / 1e6;
}

// The heap a stored snapshot holds: the tree as the host's JSON decodes into
// records, and the index built over it, against the compact JSON text's size.
void BM_StoredSnapshotMemory(benchmark::State& state) {
    const std::string& text = material(static_cast<std::size_t>(state.range(0))).jsonText;
    std::int64_t treeBytes = 0;
    std::int64_t indexBytes = 0;
    countHeapOnThisThread = true;
    for (auto _ : state) {
        const std::int64_t before = liveHeapBytes;
        HierarchyReadResult decoded = decodeRecordFromJson<HierarchyReadResult>(text);
        const std::int64_t decodedAt = liveHeapBytes;
        const auto snapshot = snapshotOf("snapshot-1", std::move(decoded.roots));
        const std::int64_t storedAt = liveHeapBytes;
        treeBytes = decodedAt - before;
        indexBytes = storedAt - decodedAt;
        benchmark::DoNotOptimize(snapshot->nodeCount());
    }
    countHeapOnThisThread = false;
    const auto jsonBytes = static_cast<double>(text.size());
    state.counters["jsonMB"] = jsonBytes / 1e6;
    state.counters["treeMB"] = static_cast<double>(treeBytes) / 1e6;
    state.counters["indexMB"] = static_cast<double>(indexBytes) / 1e6;
    state.counters["storedPerJson"] = static_cast<double>(treeBytes + indexBytes) / jsonBytes;
    state.counters["indexPerNode"] = static_cast<double>(indexBytes) / static_cast<double>(state.range(0));
}

void treeSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_BoostJsonParse)->Apply(treeSizes);
BENCHMARK(BM_IndexBuild)->Apply(treeSizes);
BENCHMARK_CAPTURE(BM_Diff, identical, Scenario::identical)->Apply(treeSizes);
BENCHMARK_CAPTURE(BM_Diff, rebuiltSubtrees, Scenario::rebuiltSubtrees)->Apply(treeSizes);
BENCHMARK_CAPTURE(BM_Diff, movedFrames, Scenario::movedFrames)->Apply(treeSizes);
// 2,040 levels of 1,000-character names make a 2.9 MB tree, about the deepest
// the JSON reader takes.
BENCHMARK(BM_DiffDeepChain)
    ->Args({500, 250, 0})
    ->Args({2040, 1000, 0})
    ->Args({2040, 1000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoredSnapshotMemory)->Apply(treeSizes)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
