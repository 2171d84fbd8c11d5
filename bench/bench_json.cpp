// Throughput of the JSON reader and writer on a large view tree, against
// Boost.JSON's own DOM parse as the yardstick.
#include "SyntheticTrees.h"

#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>

#include <string>

namespace {

// Node count for the one synthetic tree that all six benchmarks here parse or write, built with
// the fixed seed 42 so every run sees the same document.
constexpr std::size_t benchmarkNodeCount = 40000;

// A function-local static, so the tree and its text are built once, on the first call, outside
// every timed loop, and later benchmarks reuse the same string.
const std::string& documentText() {
    static const std::string text =
        ombrix::bench::syntheticHierarchyJson(ombrix::bench::makeSyntheticTree(benchmarkNodeCount, 42));
    return text;
}

// Reports throughput as iterations times one document's size, so 100 iterations over 4,000,000
// bytes give 400,000,000 bytes processed; the MB counter is that one document's size (4.0 here).
void setBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_BoostParse(benchmark::State& state) {
    const std::string& text = documentText();
    boost::json::parse_options options;
    // The nesting limit is raised to the reader's own maximum so that Boost.JSON accepts the same
    // deep document that parseJson does.
    options.max_depth = ombrix::maximumJsonDepth;
    for (auto _ : state) {
        // The parsed value is a temporary, so freeing it is timed too, as it is in BM_ParseJson.
        benchmark::DoNotOptimize(boost::json::parse(text, {}, options));
    }
    setBytes(state, text.size());
}

void BM_ParseJson(benchmark::State& state) {
    const std::string& text = documentText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ombrix::parseJson(text));
    }
    setBytes(state, text.size());
}

// Parsing alone: the previous document is released outside the timed region.
void BM_ParseJsonWithoutRelease(benchmark::State& state) {
    const std::string& text = documentText();
    // Holds the last parsed document so that each move-assignment frees the one before it while
    // timing is paused.
    ombrix::JsonValue previous;
    for (auto _ : state) {
        ombrix::JsonValue value = ombrix::parseJson(text);
        state.PauseTiming();
        previous = std::move(value);
        state.ResumeTiming();
    }
    setBytes(state, text.size());
}

void BM_WriteCompact(benchmark::State& state) {
    // Parsed once before the loop, so only the writer is timed.
    const ombrix::JsonValue value = ombrix::parseJson(documentText());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = ombrix::toJsonText(value, ombrix::toolResultTextStyle);
        // The output is the same on every iteration, so the last size stands for all of them.
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    setBytes(state, bytes);
}

// The writer's primitives without a value tree to walk: the records of the
// same tree written field by field.
void BM_WriteRecordsCompact(benchmark::State& state) {
    ombrix::HierarchyReadResult result;
    // Built with the same node count and seed as documentText(), so the records hold the tree the
    // other write benchmarks walk as a value.
    result.roots = ombrix::bench::makeSyntheticTree(benchmarkNodeCount, 42);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = ombrix::recordToJsonText(result, ombrix::toolResultTextStyle);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    setBytes(state, bytes);
}

void BM_WritePretty(benchmark::State& state) {
    const ombrix::JsonValue value = ombrix::parseJson(documentText());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Differs from BM_WriteCompact only in the text style passed.
        std::string text = ombrix::toJsonText(value, ombrix::resourceTextStyle);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    setBytes(state, bytes);
}

} // namespace

BENCHMARK(BM_BoostParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseJsonWithoutRelease)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRecordsCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePretty)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
