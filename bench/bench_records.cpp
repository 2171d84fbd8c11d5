// Reading a large view tree from the host's JSON and writing it back in the
// tool-result form, measured against Boost.JSON's bare parse of the same text.
#include "SyntheticTrees.h"

#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/models/Base64.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"

#include <benchmark/benchmark.h>
#include <boost/json/parse.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix::bench {
namespace {

constexpr std::size_t treeNodeCount = 100'000;
constexpr std::uint64_t treeSeed = 1;

const std::string& hierarchyText() {
    static const std::string text = syntheticHierarchyJson(makeSyntheticTree(treeNodeCount, treeSeed));
    return text;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(hierarchyText().size()));
}

// The baseline: Boost.JSON's own parse into its DOM.
void boostParse(benchmark::State& state) {
    const std::string& text = hierarchyText();
    boost::json::parse_options options;
    options.max_depth = maximumJsonDepth; // the default (32) is far below a view tree's nesting
    for (auto _ : state) {
        boost::json::value value = boost::json::parse(text, {}, options);
        benchmark::DoNotOptimize(value);
    }
    setBytes(state);
}

void parseOnly(benchmark::State& state) {
    const std::string& text = hierarchyText();
    for (auto _ : state) {
        JsonValue value = parseJson(text);
        benchmark::DoNotOptimize(value);
    }
    setBytes(state);
}

void decodeFromValue(benchmark::State& state) {
    const JsonValue value = parseJson(hierarchyText());
    for (auto _ : state) {
        auto result = decodeRecord<HierarchyReadResult>(value);
        benchmark::DoNotOptimize(result);
    }
    setBytes(state);
}

void encodeToolResult(benchmark::State& state) {
    const auto result = decodeRecordFromJson<HierarchyReadResult>(hierarchyText());
    std::size_t written = 0;
    for (auto _ : state) {
        std::string text = recordToJsonText(result.roots, toolResultTextStyle);
        written = text.size();
        benchmark::DoNotOptimize(text);
    }
    setBytes(state);
    state.counters["outputMB"] = static_cast<double>(written) / 1e6;
}

// What a tool answering "get_hierarchy" does with the host's reply: read the
// text into the record, then write its roots as the tool-result text.
void decodeAndEncode(benchmark::State& state) {
    const std::string& text = hierarchyText();
    for (auto _ : state) {
        const auto result = decodeRecord<HierarchyReadResult>(parseJson(text));
        std::string out = recordToJsonText(result.roots, toolResultTextStyle);
        benchmark::DoNotOptimize(out);
    }
    setBytes(state);
}

// A screenshot's worth of base64: 3 MB of bytes as 4 MB of text.
void decodeScreenshotBase64(benchmark::State& state) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    SyntheticRandom random(7);
    std::string text(4U << 20U, 'A');
    for (char& character : text) character = alphabet[random.below(alphabet.size())];
    for (auto _ : state) {
        auto bytes = decodeBase64(text);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(boostParse)->Unit(benchmark::kMillisecond);
BENCHMARK(parseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeFromValue)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeToolResult)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeAndEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeScreenshotBase64)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace ombrix::bench

BENCHMARK_MAIN();
