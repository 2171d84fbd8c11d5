/*
 * Implements the helpers the fuzz targets share. `fail` prints its message with an explicit length
 * and then aborts. `sameJson` walks two values recursively. It compares numbers by value across
 * integer and double, and compares everything else by kind and content, in order.
 */
#include "FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ombrix::fuzzing {

void fail(std::string_view what) {
    // "%.*s" prints exactly `what.size()` bytes, because a string_view need not end in a zero
    // byte.
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

namespace {

double numericValue(const JsonValue& value) {
    return value.isInteger() ? static_cast<double>(value.asInteger()) : value.asDouble();
}

bool isNumeric(const JsonValue& value) { return value.isInteger() || value.isDouble(); }

} // namespace

bool sameJson(const JsonValue& a, const JsonValue& b) {
    if (isNumeric(a) && isNumeric(b)) {
        // Two integers are compared directly rather than through double, since integers above 2^53
        // could round to the same double and compare equal.
        if (a.isInteger() && b.isInteger()) {
            return a.asInteger() == b.asInteger();
        }
        // Only whole doubles of at most 17 digits are written without a point
        // or exponent, so the integer side is exact in a double.
        return numericValue(a) == numericValue(b);
    }
    // Two numbers have already returned above, so a number paired with any other kind, or any two
    // different kinds, is unequal here.
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
    case JsonValue::Kind::boolean: return a.asBool() == b.asBool();
    case JsonValue::Kind::string: return a.asString() == b.asString();
    case JsonValue::Kind::null: return true;
    case JsonValue::Kind::array: {
        const JsonArray& left = a.asArray();
        const JsonArray& right = b.asArray();
        if (left.size() != right.size()) {
            return false;
        }
        for (std::size_t index = 0; index < left.size(); ++index) {
            if (!sameJson(left[index], right[index])) {
                return false;
            }
        }
        return true;
    }
    case JsonValue::Kind::object: {
        const JsonObject& left = a.asObject();
        const JsonObject& right = b.asObject();
        if (left.size() != right.size()) {
            return false;
        }
        // Members are compared in iteration order, so the same members in another order count as
        // different. `r` cannot pass `right.end()` because both sizes are equal.
        for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
            if (l->first != r->first || !sameJson(l->second, r->second)) {
                return false;
            }
        }
        return true;
    }
    // Numbers never reach this branch: two numbers return above, and a number paired with anything
    // else differs in kind.
    default: return false;
    }
}

} // namespace ombrix::fuzzing
