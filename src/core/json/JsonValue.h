// The one JSON value type of the system: bridge parameters, results and event
// payloads, attribute values, diff readings, and every MCP message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ombrix {

class JsonValue;

/// An immutable JSON object: members kept sorted by key bytes, each key once.
/// Sorting at construction gives the "keys sorted" text forms for free and
/// makes duplicate-key handling (last one wins) a linear pass.
class JsonObject {
public:
    using Member = std::pair<std::string, JsonValue>;

    JsonObject() = default;
    /// Takes members in any order; when a key repeats, the last occurrence wins.
    explicit JsonObject(std::vector<Member> members);

    struct SortedUniqueKeys {};
    /// Takes members already in strictly ascending key-byte order, as is (the
    /// order is the caller's promise; it is checked only in debug builds).
    JsonObject(SortedUniqueKeys, std::vector<Member> members);

    /// The member under exactly this key (byte comparison), or nullptr.
    [[nodiscard]] const JsonValue* find(std::string_view key) const;
    /// The text of the member under exactly this key when that member is a
    /// string, else nullptr.
    [[nodiscard]] const std::string* findString(std::string_view key) const;
    // Defined below JsonValue: clang needs the member type complete
    // before it compiles these bodies.
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const;
    [[nodiscard]] std::vector<Member>::const_iterator begin() const;
    [[nodiscard]] std::vector<Member>::const_iterator end() const;

    /// Same size, and each key of either has a canonically equivalent key in
    /// the other with an equal value.
    friend bool operator==(const JsonObject& a, const JsonObject& b);

private:
    friend class JsonValue;
    std::vector<Member> members_;
};

using JsonArray = std::vector<JsonValue>;

/// The whole number a number's text wrote, kept beside the double it was read
/// as: the double cannot always tell (9007199254740993.0 and 18446744073709551615
/// both round away), and request ids and argument errors go by the number sent.
struct WrittenWholeNumber {
    enum class Range : std::uint8_t {
        /// Not whole, beyond both ranges, or not read from text.
        none,
        /// Within the signed 64-bit range: `signedValue` holds it exactly.
        signed64,
        /// Above the signed range, up to the unsigned 64-bit maximum.
        unsigned64,
    };
    Range range = Range::none;
    std::int64_t signedValue = 0;
};

/// A JSON value of exactly seven cases. Arrays and objects are shared
/// immutably, so copies are cheap; nothing refers back into a value.
class JsonValue {
public:
    enum class Kind : std::uint8_t { boolean, integer, number, string, array, object, null };

    /// The null case; also the default.
    JsonValue() = default;
    JsonValue(const JsonValue&) = default;
    JsonValue(JsonValue&&) noexcept = default;
    JsonValue& operator=(const JsonValue&) = default;
    JsonValue& operator=(JsonValue&&) noexcept = default;
    /// Releases nested containers without recursion, so that the deepest
    /// values the reader admits never exhaust the stack.
    ~JsonValue();

    static JsonValue boolean(bool value);
    static JsonValue integer(std::int64_t value);
    /// The double case (named `number` because `double` is a keyword). The
    /// reader adds what the number's text wrote; values built in code leave it out.
    static JsonValue number(double value, WrittenWholeNumber written = {});
    static JsonValue string(std::string value);
    static JsonValue array(JsonArray elements);
    static JsonValue object(JsonObject members);
    static JsonValue object(std::vector<JsonObject::Member> members);
    static JsonValue null() { return {}; }

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(storage_.index()); }
    [[nodiscard]] bool isBool() const { return kind() == Kind::boolean; }
    [[nodiscard]] bool isInteger() const { return kind() == Kind::integer; }
    [[nodiscard]] bool isDouble() const { return kind() == Kind::number; }
    [[nodiscard]] bool isString() const { return kind() == Kind::string; }
    [[nodiscard]] bool isArray() const { return kind() == Kind::array; }
    [[nodiscard]] bool isObject() const { return kind() == Kind::object; }
    [[nodiscard]] bool isNull() const { return kind() == Kind::null; }

    /// Payload access; each requires the matching case.
    [[nodiscard]] bool asBool() const { return std::get<bool>(storage_); }
    [[nodiscard]] std::int64_t asInteger() const { return std::get<std::int64_t>(storage_); }
    [[nodiscard]] double asDouble() const { return std::get<Number>(storage_).value; }
    /// The double case only: the whole number its text wrote, if any. Equality
    /// and writing never look at it.
    [[nodiscard]] WrittenWholeNumber writtenWholeNumber() const { return std::get<Number>(storage_).written; }
    [[nodiscard]] const std::string& asString() const { return std::get<std::string>(storage_); }
    [[nodiscard]] const JsonArray& asArray() const { return *std::get<ArrayPtr>(storage_); }
    [[nodiscard]] const JsonObject& asObject() const { return *std::get<ObjectPtr>(storage_); }

    /// For a reader that owns this value and discards it as it reads (decoding a
    /// record from an rvalue): the payload, open to moving out, or nullptr when
    /// the case differs or when the container is shared with another value,
    /// which must never see it change.
    [[nodiscard]] std::string* stringToConsume() { return std::get_if<std::string>(&storage_); }
    [[nodiscard]] JsonArray* arrayToConsume() {
        auto* array = std::get_if<ArrayPtr>(&storage_);
        return array != nullptr && array->use_count() == 1 ? array->get() : nullptr;
    }
    [[nodiscard]] std::vector<JsonObject::Member>* membersToConsume() {
        auto* object = std::get_if<ObjectPtr>(&storage_);
        return object != nullptr && object->use_count() == 1 ? &(*object)->members_ : nullptr;
    }

    /// Equality by the bridge's rules: different cases never equal, doubles
    /// by IEEE comparison, strings (and object keys) by canonical equivalence.
    friend bool operator==(const JsonValue& a, const JsonValue& b);

private:
    friend class JsonObject;
    // Never mutated once built, except by the last owner: its destructor moves
    // the children out to release them iteratively, and a consuming reader
    // moves payloads out (see stringToConsume).
    using ArrayPtr = std::shared_ptr<JsonArray>;
    using ObjectPtr = std::shared_ptr<JsonObject>;
    // No larger than a string, so the variant does not grow for it.
    struct Number {
        double value;
        WrittenWholeNumber written;
    };
    static_assert(sizeof(Number) <= sizeof(std::string));
    // Alternative order matches Kind.
    using Storage = std::variant<bool, std::int64_t, Number, std::string, ArrayPtr, ObjectPtr, std::monostate>;

    template <typename T>
    explicit JsonValue(std::in_place_type_t<T> tag, T&& payload) : storage_(tag, std::forward<T>(payload)) {}

    // Moves the children of a container this value alone owns into `out`.
    void releaseChildrenInto(std::vector<JsonValue>& out);

    Storage storage_{std::in_place_type<std::monostate>};
};

inline std::size_t JsonObject::size() const { return members_.size(); }
inline bool JsonObject::empty() const { return members_.empty(); }
inline std::vector<JsonObject::Member>::const_iterator JsonObject::begin() const { return members_.begin(); }
inline std::vector<JsonObject::Member>::const_iterator JsonObject::end() const { return members_.end(); }

/// Whether two texts are canonically equivalent Unicode (equal after NFC).
bool canonicallyEquivalent(std::string_view a, std::string_view b);

} // namespace ombrix
