/*
 * Builds the text of a decoding failure from a chain of path steps and throws `DecodingError` with
 * it. Integer fields are also read here; they accept only whole values.
 */
#include "core/models/RecordCodingSupport.h"

#include "core/json/DecodingError.h"
#include "core/json/WholeNumber.h"

#include <charconv>
#include <string>
#include <vector>

namespace ombrix::recordCoding {
namespace {

// "roots[0].children[3].frame.width"; empty for the outermost value.
std::string describePath(const DecodePath* path) {
    // The steps are gathered from the innermost value up, then walked in reverse. For the chain
    // width→frame→[3]→children→[0]→roots, this yields "roots[0].children[3].frame.width".
    std::vector<const DecodePath*> steps;
    for (const DecodePath* step = path; step != nullptr; step = step->parent) steps.push_back(step);
    std::string text;
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if ((*step)->isElement) {
            text += '[';
            text += std::to_string((*step)->index);
            text += ']';
        } else {
            // There is no dot before the first name or before an index. An array at the outermost
            // level therefore reads as "[2].frame".
            if (!text.empty()) text += '.';
            text += (*step)->member;
        }
    }
    return text;
}

} // namespace

void failDecoding(const DecodePath* path, std::string_view reason) {
    std::string description = describePath(path);
    // An empty path, that is a failure at the outermost value, gives just the reason.
    if (!description.empty()) description += ": ";
    description += reason;
    throw DecodingError(description);
}

void failWrongKind(const DecodePath* path, std::string_view expected, const JsonValue& found) {
    std::string reason = "expected ";
    reason += expected;
    if (found.isNull()) reason += ", got null";
    failDecoding(path, reason);
}

void failOutOfRange(const DecodePath* path, std::int64_t found) {
    failDecoding(path, "integer out of range, got " + std::to_string(found));
}

void failUnknownName(const DecodePath* path, std::string_view found) {
    std::string reason = "unknown name \"";
    reason += found;
    reason += '"';
    failDecoding(path, reason);
}

std::int64_t readWholeNumber(const JsonValue& value, const DecodePath* path) {
    if (const auto whole = wholeNumberWithinInt64(value)) return *whole;
    // Anything that is not a number fails as the wrong kind. A double that is not a whole number,
    // or lies outside the range, is quoted in its shortest text; 2.5, for example, gives "expected
    // an integer, got 2.5".
    if (!value.isDouble()) failWrongKind(path, "an integer", value);
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value.asDouble());
    failDecoding(path, "expected an integer, got " + std::string(text, written.ptr));
}

} // namespace ombrix::recordCoding
