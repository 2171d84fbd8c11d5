#include "core/json/JsonValue.h"

#include "core/json/SmallStableSort.h"

#include <utf8proc.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace ombrix {

namespace {

// Nesting of container destructions under way on this thread.
thread_local std::size_t destructionDepth = 0;

// After a stable sort, equal keys sit together in input order: keep the last of each run.
void keepLastOfEachKey(std::vector<JsonObject::Member>& members) {
    auto out = members.begin();
    for (auto it = members.begin(); it != members.end(); ++it) {
        auto next = it + 1;
        if (next != members.end() && next->first == it->first) {
            continue;
        }
        if (out != it) {
            *out = std::move(*it);
        }
        ++out;
    }
    members.erase(out, members.end());
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// NFC of `text`, or nullptr when it is not valid UTF-8. The buffer comes from malloc.
struct MallocFree {
    void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};
using NormalizedText = std::unique_ptr<utf8proc_uint8_t, MallocFree>;

NormalizedText normalizeToNfc(std::string_view text, std::size_t& length) {
    utf8proc_uint8_t* result = nullptr;
    // Explicit length (no UTF8PROC_NULLTERM) so that embedded NUL characters count.
    const utf8proc_ssize_t size =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &result, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    NormalizedText owned(result);
    if (size < 0) {
        return nullptr;
    }
    length = static_cast<std::size_t>(size);
    return owned;
}

bool doublesEqual(double a, double b) {
    // IEEE comparison is the rule here: 0.0 equals -0.0 and NaN equals nothing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    return a == b;
#pragma GCC diagnostic pop
}

// Whether `b` has a key canonically equivalent to `key` holding a value equal to `value`.
bool hasEquivalentMember(const JsonObject& b, const std::string& key, const JsonValue& value) {
    if (const JsonValue* exact = b.find(key); exact != nullptr && *exact == value) {
        return true;
    }
    return std::any_of(b.begin(), b.end(), [&](const JsonObject::Member& member) {
        return canonicallyEquivalent(member.first, key) && member.second == value;
    });
}

bool everyMemberMatched(const JsonObject& a, const JsonObject& b) {
    return std::all_of(a.begin(), a.end(), [&](const JsonObject::Member& member) {
        return hasEquivalentMember(b, member.first, member.second);
    });
}

} // namespace

bool canonicallyEquivalent(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    if (isAscii(a) && isAscii(b)) {
        return false;
    }
    std::size_t lengthA = 0;
    std::size_t lengthB = 0;
    const NormalizedText nfcA = normalizeToNfc(a, lengthA);
    const NormalizedText nfcB = normalizeToNfc(b, lengthB);
    if (!nfcA || !nfcB) {
        return false; // not valid UTF-8: only byte equality counts, and the bytes differ
    }
    return lengthA == lengthB && std::memcmp(nfcA.get(), nfcB.get(), lengthA) == 0;
}

JsonObject::JsonObject(std::vector<Member> members) : members_(std::move(members)) {
    const bool strictlyAscending =
        std::adjacent_find(members_.begin(), members_.end(),
                           [](const Member& a, const Member& b) { return !(a.first < b.first); }) == members_.end();
    if (!strictlyAscending) {
        smallStableSort(members_.begin(), members_.end(),
                        [](const Member& a, const Member& b) { return a.first < b.first; });
        keepLastOfEachKey(members_);
    }
}

JsonObject::JsonObject(SortedUniqueKeys, std::vector<Member> members) : members_(std::move(members)) {
    assert(std::adjacent_find(members_.begin(), members_.end(),
                              [](const Member& a, const Member& b) { return !(a.first < b.first); }) == members_.end());
}

const JsonValue* JsonObject::find(std::string_view key) const {
    const auto it =
        std::lower_bound(members_.begin(), members_.end(), key,
                         [](const Member& member, std::string_view k) { return std::string_view(member.first) < k; });
    if (it == members_.end() || it->first != key) {
        return nullptr;
    }
    return &it->second;
}

const std::string* JsonObject::findString(std::string_view key) const {
    const JsonValue* value = find(key);
    return value != nullptr && value->isString() ? &value->asString() : nullptr;
}

bool operator==(const JsonObject& a, const JsonObject& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Usual case: the same keys byte for byte, so the sorted members pair up in order.
    const bool sameKeyBytes =
        std::equal(a.begin(), a.end(), b.begin(),
                   [](const JsonObject::Member& x, const JsonObject::Member& y) { return x.first == y.first; });
    if (sameKeyBytes) {
        return std::equal(a.begin(), a.end(), b.begin(), [](const JsonObject::Member& x, const JsonObject::Member& y) {
            return x.second == y.second;
        });
    }
    return everyMemberMatched(a, b) && everyMemberMatched(b, a);
}

JsonValue::~JsonValue() {
    if (!std::holds_alternative<ArrayPtr>(storage_) && !std::holds_alternative<ObjectPtr>(storage_)) {
        return;
    }
    // Shallow values (nearly all) are released the plain recursive way, which is fastest;
    // past a depth bound the children go onto a work list instead, so the stack stays bounded.
    constexpr std::size_t recursionBound = 64;
    if (destructionDepth < recursionBound) {
        ++destructionDepth;
        storage_.emplace<std::monostate>();
        --destructionDepth;
        return;
    }
    std::vector<JsonValue> pending;
    releaseChildrenInto(pending);
    while (!pending.empty()) {
        JsonValue last = std::move(pending.back());
        pending.pop_back();
        last.releaseChildrenInto(pending);
        // `last` now holds at most an empty container: its destruction recurses no further.
    }
}

void JsonValue::releaseChildrenInto(std::vector<JsonValue>& out) {
    // Only the sole owner may take the children; a shared container stays intact for its other owners.
    if (auto* array = std::get_if<ArrayPtr>(&storage_);
        array != nullptr && array->use_count() == 1 && !(*array)->empty()) {
        JsonArray& elements = **array;
        out.insert(out.end(), std::make_move_iterator(elements.begin()), std::make_move_iterator(elements.end()));
        elements.clear();
    } else if (auto* object = std::get_if<ObjectPtr>(&storage_);
               object != nullptr && object->use_count() == 1 && !(*object)->empty()) {
        std::vector<JsonObject::Member>& members = (*object)->members_;
        for (JsonObject::Member& member : members) {
            out.push_back(std::move(member.second));
        }
        members.clear();
    }
}

JsonValue JsonValue::boolean(bool value) { return JsonValue(std::in_place_type<bool>, std::move(value)); }

JsonValue JsonValue::integer(std::int64_t value) {
    return JsonValue(std::in_place_type<std::int64_t>, std::move(value));
}

JsonValue JsonValue::number(double value, WrittenWholeNumber written) {
    return JsonValue(std::in_place_type<Number>, Number{value, written});
}

JsonValue JsonValue::string(std::string value) { return JsonValue(std::in_place_type<std::string>, std::move(value)); }

JsonValue JsonValue::array(JsonArray elements) {
    return JsonValue(std::in_place_type<ArrayPtr>, std::make_shared<JsonArray>(std::move(elements)));
}

JsonValue JsonValue::object(JsonObject members) {
    return JsonValue(std::in_place_type<ObjectPtr>, std::make_shared<JsonObject>(std::move(members)));
}

JsonValue JsonValue::object(std::vector<JsonObject::Member> members) { return object(JsonObject(std::move(members))); }

bool operator==(const JsonValue& a, const JsonValue& b) {
    if (a.kind() != b.kind()) {
        return false;
    }
    switch (a.kind()) {
    case JsonValue::Kind::boolean: return a.asBool() == b.asBool();
    case JsonValue::Kind::integer: return a.asInteger() == b.asInteger();
    case JsonValue::Kind::number: return doublesEqual(a.asDouble(), b.asDouble());
    case JsonValue::Kind::string: return canonicallyEquivalent(a.asString(), b.asString());
    case JsonValue::Kind::array: return a.asArray() == b.asArray();
    case JsonValue::Kind::object: return a.asObject() == b.asObject();
    case JsonValue::Kind::null: return true;
    }
    return false;
}

} // namespace ombrix
