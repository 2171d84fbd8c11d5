// The host's side of the socket: any bytes, cut into lines by the host
// client's framing, each line read as the client reads it (a response or an
// event frame, by its "kind") and the result read as every inspection record.
// Checked on the way:
//   - the framing gives exactly the input's lines, whatever the read sizes,
//     and with a small bound refuses exactly the lines longer than it;
//   - reading fails only with the errors the callers catch;
//   - the consuming record read gives what the copying one gives;
//   - every frame and record that reads, written and read again, gives the
//     same JSON (and its text no longer changes after one such round);
//   - a record's direct text equals the text of its JSON value;
//   - screenshot data that decodes is canonical base64.
#include "FuzzSupport.h"

#include "core/bridge/MCPBridgeFrame.h"
#include "core/io/LineSplitter.h"
#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"
#include "core/models/Base64.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using namespace ombrix;
using fuzzing::fail;

template <class... T> struct TypeList {};

using InspectionRecords =
    TypeList<Rect, TargetInfo, TargetsListResult, ViewNode, HierarchyReadResult, RefreshResult, Attribute,
             AttributeSection, AttributeGroup, AttributesReadResult, ViewDetail, DetailsReadResult, AttributeValueInput,
             ModificationResult, SearchMatch, SearchResult, SelectorListResult, ReturnedObject, InvocationResult,
             ScreenshotResult>;

// The read size the host connection asks for; actual reads return less.
constexpr std::size_t readChunkSize = 4096;

// Written here from the definition, as a reference for the coder under test.
std::string referenceBase64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = (group << 8U) | (k < count ? static_cast<std::uint8_t>(bytes[at + k]) : 0U);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            text.push_back(k <= count ? alphabet[(group >> (18 - 6 * k)) & 0x3FU] : '=');
        }
    }
    return text;
}

int sextetOf(char character) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    return static_cast<int>(alphabet.find(character));
}

// Strict decoding accepts a byte string's own encoding and nothing else, but
// for the bits that padding leaves unused in the last character before "="
// (RFC 4648 lets a decoder ignore them, and the screenshot rules do not forbid them).
void checkBase64(const ScreenshotResult& screenshot) {
    const std::optional<std::string> bytes = screenshot.decodedImageData();
    if (!bytes) {
        return;
    }
    const std::string& text = screenshot.imageData;
    const std::string canonical = referenceBase64(*bytes);
    if (encodeBase64(*bytes) != canonical) {
        fail("the base64 encoder disagrees with the reference on the bytes of " + text);
    }
    bool same = canonical.size() == text.size();
    const std::size_t padding = text.size() - std::min(text.size(), text.find_last_not_of('=') + 1);
    for (std::size_t at = 0; same && at < text.size(); ++at) {
        if (padding > 0 && at + padding + 1 == text.size()) {
            const int unusedBits = padding == 1 ? 0x3 : 0xF;
            same = (sextetOf(text[at]) & ~unusedBits) == sextetOf(canonical[at]);
        } else {
            same = text[at] == canonical[at];
        }
    }
    if (!same) {
        fail("base64 text accepted that is not an encoding of its bytes: " + text);
    }
}

template <class T> std::string textOfRecord(const T& record) { return recordToJsonText(record, bridgeFrameStyle); }

// Written and read back, a record keeps its JSON; a second round changes
// nothing (the first may turn -0 into 0: "-0" reads back as the integer 0).
template <class T> void checkRecordRoundTrip(const T& record) {
    const std::string first = textOfRecord(record);
    T reread;
    try {
        reread = decodeRecordFromJson<T>(first);
    } catch (const DecodingError& error) {
        fail(std::string("a written record does not read back: ") + error.what() + "\n" + first);
    }
    const std::string second = textOfRecord(reread);
    if (!fuzzing::sameJson(parseJson(first), parseJson(second))) {
        fail("a record reads back as another record:\n" + first + "\n" + second);
    }
    if (textOfRecord(decodeRecordFromJson<T>(second)) != second) {
        fail("a record's text keeps changing after one read-back: " + second);
    }
    if (recordToJsonText(record, stdoutLineStyle) != toJsonText(recordToJsonValue(record), stdoutLineStyle)) {
        fail("a record's text differs from the text of its JSON value: " + first);
    }
}

template <class T> std::optional<T> decodeOrNothing(const JsonValue& value) {
    try {
        return decodeRecord<T>(value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

template <class T> std::optional<T> consumeOrNothing(JsonValue&& value) {
    try {
        return decodeRecord<T>(std::move(value));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// `freshValue()` makes the same JSON as `value` anew, sharing no part with any
// other value, so that the consuming read really takes it apart.
template <class T, class MakeValue> void checkRecord(const JsonValue& value, const MakeValue& freshValue) {
    const std::optional<T> copied = decodeOrNothing<T>(value);
    const std::optional<T> consumed = consumeOrNothing<T>(freshValue());
    if (copied.has_value() != consumed.has_value()) {
        fail("the consuming record read and the copying one disagree on whether the value reads");
    }
    if (!copied) {
        return;
    }
    if (textOfRecord(*copied) != textOfRecord(*consumed)) {
        fail("the consuming record read gives another record: " + textOfRecord(*copied));
    }
    checkRecordRoundTrip(*copied);
    if constexpr (std::is_same_v<T, ScreenshotResult>) {
        checkBase64(*copied);
    }
}

template <class MakeValue, class... T>
void checkEveryRecord(const JsonValue& value, const MakeValue& freshValue, TypeList<T...>) {
    (checkRecord<T>(value, freshValue), ...);
}

// What a tool does with a response: read its result as the record it expects.
// Failing with the host's error or a missing result is normal; anything else
// the caller would not catch.
template <class T> void checkDecodeResult(const MCPBridgeResponse& response, MCPBridgeResponse&& fresh) {
    std::optional<std::string> copied;
    std::optional<std::string> consumed;
    try {
        copied = textOfRecord(response.decodeResult<T>());
    } catch (const MCPBridgeErrorPayload&) {
    } catch (const BridgeResponseError&) {
    } catch (const DecodingError&) {}
    try {
        consumed = textOfRecord(std::move(fresh).decodeResult<T>());
    } catch (const MCPBridgeErrorPayload&) {
    } catch (const BridgeResponseError&) {
    } catch (const DecodingError&) {}
    if (copied != consumed) {
        fail("reading a response's result by copy and by moving disagree");
    }
}

template <class... T>
void checkEveryDecodeResult(const MCPBridgeResponse& response, std::string_view line, TypeList<T...>) {
    (checkDecodeResult<T>(response, decodeResponseFrame(line)), ...);
}

void checkResponse(const JsonValue& frame, std::string_view line) {
    MCPBridgeResponse response;
    try {
        response = decodeResponse(frame);
    } catch (const DecodingError&) {
        return;
    }
    const std::string first = encodeResponseFrame(response);
    MCPBridgeResponse reread;
    try {
        reread = decodeResponseFrame(first);
    } catch (const DecodingError& error) {
        fail(std::string("a written response frame does not read back: ") + error.what() + "\n" + first);
    }
    const std::string second = encodeResponseFrame(reread);
    if (!fuzzing::sameJson(parseJson(first), parseJson(second))) {
        fail("a response frame reads back as another frame:\n" + first + "\n" + second);
    }
    if (encodeResponseFrame(decodeResponseFrame(second)) != second) {
        fail("a response frame's text keeps changing after one read-back: " + second);
    }
    checkEveryDecodeResult(response, line, InspectionRecords{});
    if (response.result) {
        const auto freshResult = [line] { return std::move(*decodeResponseFrame(line).result); };
        checkEveryRecord(*response.result, freshResult, InspectionRecords{});
    }
}

void checkEvent(const JsonValue& frame) {
    MCPBridgeEvent event;
    try {
        event = decodeEvent(frame);
    } catch (const DecodingError&) {
        return;
    }
    const std::string first = encodeEventFrame(event);
    MCPBridgeEvent reread;
    try {
        reread = decodeEventFrame(first);
    } catch (const DecodingError& error) {
        fail(std::string("a written event frame does not read back: ") + error.what() + "\n" + first);
    }
    const std::string second = encodeEventFrame(reread);
    if (!fuzzing::sameJson(parseJson(first), parseJson(second))) {
        fail("an event frame reads back as another frame:\n" + first + "\n" + second);
    }
    if (encodeEventFrame(decodeEventFrame(second)) != second) {
        fail("an event frame's text keeps changing after one read-back: " + second);
    }
}

// One line as the host client takes it in, and then some: both frame kinds
// are tried whatever "kind" says, and the records are read from the line too.
void checkLine(std::string_view line) {
    JsonValue frame;
    try {
        frame = parseJson(line);
    } catch (const DecodingError&) {
        return;
    }
    checkResponse(frame, line);
    checkEvent(frame);
    checkEveryRecord(
        frame, [line] { return parseJson(line); }, InspectionRecords{});

    // Strict base64 on arbitrary text, not only on screenshots that read.
    ScreenshotResult probe;
    probe.imageData = std::string(line);
    checkBase64(probe);
}

// The bound of the second splitting: far below the inputs' lines, so that the
// fuzzer reaches refused lines of every shape.
constexpr std::size_t smallLineBound = 64;

// Feeds the bytes in reads of varying size, as a socket delivers them, and
// returns what the splitter gives: each line, or nullopt for a refused one.
std::vector<std::optional<std::string>> feed(LineSplitter& splitter, std::string_view bytes) {
    std::vector<std::optional<std::string>> lines;
    std::uint32_t state = static_cast<std::uint32_t>(bytes.size()) * 2654435761U + 1U;
    std::size_t at = 0;
    while (at < bytes.size()) {
        state = state * 1103515245U + 12345U;
        const std::size_t wanted = 1 + (state >> 16U) % (state % 3 == 0 ? readChunkSize : 16);
        std::size_t count = std::min(wanted, bytes.size() - at);
        if (state % 5 == 0) {
            splitter.append(bytes.substr(at, count));
        } else {
            // The splitter may offer less room than asked for, near its bound.
            const std::span<char> space = splitter.prepare(readChunkSize);
            count = std::min(count, space.size());
            std::memcpy(space.data(), bytes.data() + at, count);
            splitter.commit(count);
        }
        at += count;
        while (const std::optional<LineSplitter::Line> line = splitter.nextLine()) {
            lines.push_back(line->tooLong ? std::nullopt : std::optional<std::string>(line->text));
        }
    }
    return lines;
}

// The input's lines as a plain split at line feeds gives them, each longer
// than `bound` as nullopt; the unfinished last line too, when it passes the bound.
std::vector<std::optional<std::string>> referenceLines(std::string_view bytes, std::size_t bound) {
    std::vector<std::optional<std::string>> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string_view::npos; start = end + 1) {
        const std::string_view line = bytes.substr(start, end - start);
        lines.push_back(line.size() > bound ? std::nullopt : std::optional<std::string>(line));
    }
    if (bytes.size() - start > bound) {
        lines.emplace_back(std::nullopt);
    }
    return lines;
}

// Cuts the bytes as the host connection does and checks the lines against a
// plain split, once without a bound in reach and once with a small one. An
// unfinished last line is then finished, so that inputs need no line feed of
// their own.
std::vector<std::string> cutIntoLines(std::string_view bytes) {
    LineSplitter bounded(smallLineBound);
    if (feed(bounded, bytes) != referenceLines(bytes, smallLineBound)) {
        fail("the bounded framing gives other lines, or refuses other ones, than the input holds");
    }
    const std::size_t lastLineFeed = bytes.rfind('\n');
    const std::string_view unfinished = bytes.substr(lastLineFeed == std::string_view::npos ? 0 : lastLineFeed + 1);
    const std::optional<std::string_view> finalLine = bounded.finalLine();
    if (finalLine !=
        (unfinished.empty() || unfinished.size() > smallLineBound ? std::nullopt : std::optional(unfinished))) {
        fail("the bounded framing gives another last line than the input ends with");
    }

    LineSplitter splitter;
    const std::vector<std::optional<std::string>> fed = feed(splitter, bytes);
    if (fed != referenceLines(bytes, splitter.maximumLineLength())) {
        fail("the framing gives other lines than the input holds");
    }
    std::vector<std::string> lines;
    for (const std::optional<std::string>& line : fed) {
        lines.push_back(line.value_or(std::string()));
    }
    if (splitter.pendingSize() != unfinished.size()) {
        fail("the framing holds a different number of unfinished bytes than the input has");
    }
    if (!unfinished.empty()) {
        splitter.append("\n");
        const std::optional<LineSplitter::Line> last = splitter.nextLine();
        if (!last || last->tooLong || last->text != unfinished) {
            fail("the framing does not give the last line once it is finished");
        }
        lines.emplace_back(last->text);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::string& line : cutIntoLines(fuzzing::textOf(data, size))) {
        // The connection skips empty lines.
        if (!line.empty()) {
            checkLine(line);
        }
    }
    return 0;
}
