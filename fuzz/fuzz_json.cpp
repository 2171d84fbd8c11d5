// The JSON reader on any bytes, and the writer on whatever it accepts: reading
// never crashes and fails only with `DecodingError`; every accepted value can
// be written in each of the four text forms; each text is valid JSON for an
// independent parser and reads back as the same value; writing again after
// one read-back gives the same text.
#include "FuzzSupport.h"

#include "core/json/DecodingError.h"
#include "core/json/JsonReader.h"
#include "core/json/JsonWriter.h"

#include <boost/json/parse.hpp>

#include <array>
#include <string>

namespace {

using namespace ombrix;
using fuzzing::fail;

constexpr std::array<JsonTextStyle, 4> textStyles{bridgeFrameStyle, stdoutLineStyle, toolResultTextStyle,
                                                  resourceTextStyle};

bool independentParserAccepts(const std::string& text) {
    boost::json::parse_options options;
    options.max_depth = maximumJsonDepth + 1;
    boost::system::error_code error;
    boost::json::parse(text, error, {}, options);
    return !error;
}

void checkWritten(const JsonValue& value, JsonTextStyle style) {
    std::string written;
    try {
        written = toJsonText(value, style);
    } catch (const JsonWriteError& error) {
        fail(std::string("a value the reader accepted could not be written: ") + error.what());
    }
    if (!independentParserAccepts(written)) {
        fail("the written text is not JSON for Boost.JSON: " + written);
    }
    JsonValue reread;
    try {
        reread = parseJson(written);
    } catch (const DecodingError& error) {
        fail(std::string("the written text does not read back: ") + error.what() + "\n" + written);
    }
    if (!fuzzing::sameJson(value, reread)) {
        fail("the written text reads back as another value: " + written);
    }
    // Reading back has turned every whole double into an integer: from here
    // on, writing and reading change nothing.
    const std::string again = toJsonText(reread, style);
    const JsonValue third = parseJson(again);
    if (toJsonText(third, style) != again) {
        fail("writing is not stable after one read-back: " + again);
    }
    if (!(reread == third)) {
        fail("a value does not equal a fresh read of its own text: " + again);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JsonValue value;
    try {
        value = parseJson(fuzzing::textOf(data, size));
    } catch (const DecodingError&) {
        return 0;
    }
    for (const JsonTextStyle& style : textStyles) {
        checkWritten(value, style);
    }
    return 0;
}
