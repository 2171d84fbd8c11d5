#include "core/json/JsonReader.h"

#include "core/json/DecodingError.h"
#include "core/json/SmallStableSort.h"
#include "core/json/WholeNumber.h"

#include <boost/json/basic_parser_impl.hpp>
#include <fast_float/fast_float.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ombrix {

namespace {

using boost::json::string_view;
using boost::system::error_code;

// Builds values straight from the tokenizer's events. Finished values wait on
// one flat stack until their container closes (the tokenizer reports how many
// elements it had), so building never recurses however deep the text nests.
class ValueBuilder {
public:
    static constexpr std::size_t max_array_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_object_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_string_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_key_size = std::numeric_limits<std::size_t>::max();

    /// Set when the builder itself refused the text (a number out of range).
    std::optional<std::string> refusal;

    JsonValue takeResult() {
        JsonValue result = std::move(values_.back());
        values_.clear();
        return result;
    }

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }

    bool on_array_begin(error_code&) { return true; }
    bool on_array_end(std::size_t count, error_code&) {
        const auto first = values_.end() - static_cast<std::ptrdiff_t>(count);
        JsonArray elements(std::make_move_iterator(first), std::make_move_iterator(values_.end()));
        values_.erase(first, values_.end());
        values_.push_back(JsonValue::array(std::move(elements)));
        return true;
    }

    bool on_object_begin(error_code&) { return true; }
    bool on_object_end(std::size_t count, error_code&) {
        const auto firstValue = values_.end() - static_cast<std::ptrdiff_t>(count);
        const auto firstKey = keys_.end() - static_cast<std::ptrdiff_t>(count);
        sortMemberOrder(keys_.data() + (keys_.size() - count), count);
        // Each member moves once, straight into its sorted place; of equal keys
        // (adjacent after the stable sort) only the last read is kept.
        std::vector<JsonObject::Member> members;
        members.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            const auto index = static_cast<std::ptrdiff_t>(memberOrder_[k]);
            if (k + 1 < count && firstKey[static_cast<std::ptrdiff_t>(memberOrder_[k + 1])] == firstKey[index]) {
                continue;
            }
            members.emplace_back(std::move(firstKey[index]), std::move(firstValue[index]));
        }
        values_.erase(firstValue, values_.end());
        keys_.erase(firstKey, keys_.end());
        values_.push_back(JsonValue::object(JsonObject(JsonObject::SortedUniqueKeys{}, std::move(members))));
        return true;
    }

    bool on_string_part(string_view part, std::size_t, error_code&) {
        pending_.append(part.data(), part.size());
        return true;
    }
    bool on_string(string_view last, std::size_t, error_code&) {
        values_.push_back(JsonValue::string(finishText(last)));
        return true;
    }

    bool on_key_part(string_view part, std::size_t, error_code&) {
        pending_.append(part.data(), part.size());
        return true;
    }
    bool on_key(string_view last, std::size_t, error_code&) {
        keys_.push_back(finishText(last));
        return true;
    }

    bool on_number_part(string_view part, error_code&) {
        pending_.append(part.data(), part.size());
        return true;
    }
    bool on_int64(std::int64_t value, string_view, error_code&) {
        pending_.clear();
        values_.push_back(JsonValue::integer(value));
        return true;
    }
    // Beyond the int64 range: the value becomes the nearest double.
    bool on_uint64(std::uint64_t, string_view last, error_code& ec) { return on_double(0.0, last, ec); }
    bool on_double(double approximation, string_view last, error_code& ec) {
        const std::string_view text = finishNumberText(last);
        // The tokenizer's own conversion can be one unit off; fast_float is exact.
        double value = 0.0;
        const auto [end, status] = fast_float::from_chars(text.data(), text.data() + text.size(), value);
        if ((status != std::errc{} && status != std::errc::result_out_of_range) || end != text.data() + text.size()) {
            refusal = "unreadable number " + std::string(text);
            ec = boost::json::error::syntax;
            return false;
        }
        // Newer fast_float releases report a number beyond a double's range;
        // older ones return infinity or zero without a word.
        if (status == std::errc::result_out_of_range || std::isinf(value)) {
            // Out of range one way or the other; the approximation tells which.
            if (std::isinf(value) || std::isinf(approximation) || std::fabs(approximation) >= 1.0) {
                refusal = "number " + std::string(text) + " is beyond the range of a double";
                ec = boost::json::error::exponent_overflow;
                return false;
            }
            value = text.front() == '-' ? -0.0 : 0.0; // underflow rounds to zero
        }
        // Only a whole double can come from a whole number's text, so the rest skip the look.
        const bool whole = std::trunc(value) == value;
        values_.push_back(JsonValue::number(value, whole ? wholeNumberOfText(text) : WrittenWholeNumber{}));
        return true;
    }

    bool on_bool(bool value, error_code&) {
        values_.push_back(JsonValue::boolean(value));
        return true;
    }
    bool on_null(error_code&) {
        values_.emplace_back();
        return true;
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    // Fills `memberOrder_` with the positions 0..count-1 of `keys` in stable
    // ascending key order.
    void sortMemberOrder(const std::string* keys, std::size_t count) {
        memberOrder_.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            memberOrder_[i] = static_cast<std::uint32_t>(i);
        }
        smallStableSort(memberOrder_.begin(), memberOrder_.end(),
                        [keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    }

    // A string or key that arrived in one piece is built in one allocation;
    // pieces (split around escapes) gather in `pending_` first.
    std::string finishText(string_view last) {
        if (pending_.empty()) {
            return std::string(last.data(), last.size());
        }
        pending_.append(last.data(), last.size());
        std::string text = std::move(pending_);
        pending_.clear();
        return text;
    }

    std::string_view finishNumberText(string_view last) {
        if (pending_.empty()) {
            return {last.data(), last.size()};
        }
        pending_.append(last.data(), last.size());
        numberText_.assign(pending_);
        pending_.clear();
        return numberText_;
    }

    std::vector<JsonValue> values_;
    std::vector<std::string> keys_;
    std::vector<std::uint32_t> memberOrder_;
    std::string pending_;
    std::string numberText_;
};

boost::json::parse_options readerOptions() {
    boost::json::parse_options options;
    options.max_depth = maximumJsonDepth;
    return options;
}

[[noreturn]] void throwInvalid(std::size_t offset, const std::string& reason) {
    throw DecodingError("Invalid JSON at byte " + std::to_string(offset) + ": " + reason);
}

} // namespace

JsonValue parseJson(std::string_view text) {
    boost::json::basic_parser<ValueBuilder> parser(readerOptions());
    error_code ec;
    const std::size_t consumed = parser.write_some(false, text.data(), text.size(), ec);
    if (ec) {
        if (parser.handler().refusal) {
            throwInvalid(consumed, *parser.handler().refusal);
        }
        if (ec == boost::json::error::too_deep) {
            throwInvalid(consumed, "nesting deeper than " + std::to_string(maximumJsonDepth) + " levels");
        }
        throwInvalid(consumed, ec.message());
    }
    if (consumed != text.size()) {
        throwInvalid(consumed, "unexpected data after the JSON value");
    }
    return parser.handler().takeResult();
}

} // namespace ombrix
