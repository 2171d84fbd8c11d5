// The records the host answers with. Each is declared once, with its fields in
// declaration order; the generic coder in RecordCoding.h reads and writes them
// all by the same rules, so no record has coding of its own.
#pragma once

#include "core/json/JsonValue.h"

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {

// ---- Targets and view trees ----

struct Rect {
    // Each coordinate is read from any JSON number, so an integer such as 10 reads as 10.0.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // Compares all four doubles exactly, member by member.
    friend bool operator==(const Rect&, const Rect&) = default;
};
// The fields listed here are the ones the generic coder reads and writes, each under a key spelled
// exactly as the member name. A member left out of this list is neither read nor written.
BOOST_DESCRIBE_STRUCT(Rect, (), (x, y, width, height))

struct TargetInfo {
    std::string targetIdentifier;
    // A missing or null key reads as absent, and an absent value is left out when written. A
    // missing required field such as `targetIdentifier` throws `DecodingError` instead.
    std::optional<std::string> applicationName;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> deviceDescription;
    std::optional<std::string> operatingSystemDescription;
    std::string deviceKind;
    // An integer field, so a whole double such as 3.0 reads as 3 while 3.5 fails the decode.
    std::int64_t serverVersion = 0;
};
BOOST_DESCRIBE_STRUCT(TargetInfo, (),
                      (targetIdentifier, applicationName, bundleIdentifier, deviceDescription,
                       operatingSystemDescription, deviceKind, serverVersion))

struct TargetsListResult {
    std::vector<TargetInfo> targets;
};
BOOST_DESCRIBE_STRUCT(TargetsListResult, (), (targets))

struct ViewNode {
    std::string objectIdentifier;
    std::string className;
    std::optional<std::string> nodeKind;
    Rect frame;
    // Only JSON true or false are accepted; 0 or 1 fail the decode.
    bool isHidden = false;
    double alpha = 0;
    bool representsKeyWindow = false;
    // A required list: the key must be present and non-null, though an empty array is accepted.
    std::vector<std::string> childObjectIdentifiers;
    // Nested nodes recurse through the same coder, so a failure deep down is reported with a path
    // such as "roots[0].children[3].frame.width". A missing or null key reads as absent, which is
    // kept apart from an empty list.
    std::optional<std::vector<ViewNode>> children;
};
// Nine fields, in declaration order; writing with an unsorted style emits the keys in this order.
BOOST_DESCRIBE_STRUCT(ViewNode, (),
                      (objectIdentifier, className, nodeKind, frame, isHidden, alpha, representsKeyWindow,
                       childObjectIdentifiers, children))

struct HierarchyReadResult {
    std::vector<ViewNode> roots;
};
BOOST_DESCRIBE_STRUCT(HierarchyReadResult, (), (roots))

struct RefreshResult {
    std::string targetIdentifier;
    std::vector<std::string> rootObjectIdentifiers;
    std::int64_t nodeCount = 0;
    std::int64_t previousNodeCount = 0;
    std::int64_t durationMilliseconds = 0;
    // Equality also compares the identifier list element by element and in order.
    friend bool operator==(const RefreshResult&, const RefreshResult&) = default;
};
BOOST_DESCRIBE_STRUCT(RefreshResult, (),
                      (targetIdentifier, rootObjectIdentifiers, nodeCount, previousNodeCount, durationMilliseconds))

// ---- Attributes ----

struct Attribute {
    std::string identifier;
    std::optional<std::string> displayTitle;
    bool isUserCustom = false;
    std::string kind;
    // Takes any JSON kind as it stands, but JSON null reads as absent. After a decode, a null
    // value and a missing key therefore look the same.
    std::optional<JsonValue> value;
    std::optional<JsonValue> extraValue;
    std::optional<std::string> customSetterIdentifier;
};
BOOST_DESCRIBE_STRUCT(Attribute, (),
                      (identifier, displayTitle, isUserCustom, kind, value, extraValue, customSetterIdentifier))

struct AttributeSection {
    std::string identifier;
    std::vector<Attribute> attributes;
};
BOOST_DESCRIBE_STRUCT(AttributeSection, (), (identifier, attributes))

struct AttributeGroup {
    std::string identifier;
    bool isUserCustom = false;
    bool isSwiftUIGroup = false;
    std::vector<AttributeSection> sections;
};
BOOST_DESCRIBE_STRUCT(AttributeGroup, (), (identifier, isUserCustom, isSwiftUIGroup, sections))

struct AttributesReadResult {
    std::vector<AttributeGroup> groups;
    // Both flags are required, so a reply lacking either one fails the whole decode.
    bool detailsCached = false;
    bool secureContent = false;
};
BOOST_DESCRIBE_STRUCT(AttributesReadResult, (), (groups, detailsCached, secureContent))

struct ViewDetail {
    std::string objectIdentifier;
    std::vector<AttributeGroup> groups;
    bool secureContent = false;
};
BOOST_DESCRIBE_STRUCT(ViewDetail, (), (objectIdentifier, groups, secureContent))

struct DetailsReadResult {
    std::vector<ViewDetail> details;
    // Read as a required array of strings, so an empty array is accepted but a missing key is not.
    std::vector<std::string> failedIdentifiers;
};
BOOST_DESCRIBE_STRUCT(DetailsReadResult, (), (details, failedIdentifiers))

/// The one record the system builds itself (the `modify_attribute` value).
struct AttributeValueInput {
    std::string kind;
    // When absent, the key is left out of the written object rather than written as null.
    std::optional<JsonValue> data;
};
BOOST_DESCRIBE_STRUCT(AttributeValueInput, (), (kind, data))

struct ModificationResult {
    std::string attributeIdentifier;
    // Nested records are written as nested objects by the same field rules.
    AttributeValueInput requestedValue;
    Attribute effectiveAttribute;
    bool effectiveMatchesRequested = false;
    Rect frame;
    Rect bounds;
    bool isHidden = false;
    double alpha = 0;
    bool secureContent = false;
};
BOOST_DESCRIBE_STRUCT(ModificationResult, (),
                      (attributeIdentifier, requestedValue, effectiveAttribute, effectiveMatchesRequested, frame,
                       bounds, isHidden, alpha, secureContent))

// ---- Search, methods, invocation, screenshots ----

struct SearchMatch {
    std::string objectIdentifier;
    std::string className;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    Rect frame;
    bool isHidden = false;
    double alpha = 0;
    std::int64_t depth = 0;
    std::vector<std::string> ancestorObjectIdentifiers;
    std::string pathDescription;
    std::vector<std::string> matchedFields;
    bool secureContent = false;
    // The defaulted equality compares every field, including the nested frame and all three string
    // lists.
    friend bool operator==(const SearchMatch&, const SearchMatch&) = default;
};
BOOST_DESCRIBE_STRUCT(SearchMatch, (),
                      (objectIdentifier, className, title, subtitle, frame, isHidden, alpha, depth,
                       ancestorObjectIdentifiers, pathDescription, matchedFields, secureContent))

struct SearchResult {
    std::vector<SearchMatch> matches;
    std::int64_t totalMatchCount = 0;
    bool truncated = false;
    std::int64_t searchedNodeCount = 0;
    std::vector<std::string> searchedFields;
    friend bool operator==(const SearchResult&, const SearchResult&) = default;
};
BOOST_DESCRIBE_STRUCT(SearchResult, (), (matches, totalMatchCount, truncated, searchedNodeCount, searchedFields))

struct SelectorListResult {
    std::string className;
    std::vector<std::string> selectors;
    std::int64_t totalCount = 0;
    bool truncated = false;
    bool includesArguments = false;
    // Absent (missing or null) and an empty list are different results here: `nullopt` against an
    // engaged empty vector.
    std::optional<std::vector<std::string>> classChain;
    friend bool operator==(const SelectorListResult&, const SelectorListResult&) = default;
};
BOOST_DESCRIBE_STRUCT(SelectorListResult, (),
                      (className, selectors, totalCount, truncated, includesArguments, classChain))

struct ReturnedObject {
    std::string objectIdentifier;
    std::string memoryAddress;
    std::vector<std::string> classChainList;
    std::optional<std::string> specialTrace;
    friend bool operator==(const ReturnedObject&, const ReturnedObject&) = default;
};
BOOST_DESCRIBE_STRUCT(ReturnedObject, (), (objectIdentifier, memoryAddress, classChainList, specialTrace))

struct InvocationResult {
    std::optional<std::string> description;
    bool returnedVoid = false;
    // A nested optional record: absent when missing or null, otherwise decoded as a whole object.
    std::optional<ReturnedObject> returnObject;
    bool secureContent = false;
    friend bool operator==(const InvocationResult&, const InvocationResult&) = default;
};
BOOST_DESCRIBE_STRUCT(InvocationResult, (), (description, returnedVoid, returnObject, secureContent))

struct ScreenshotResult {
    std::string objectIdentifier;
    std::string mode;
    // Kept as the received base64 text; it is decoded only when `decodedImageData` is called.
    std::string imageData;
    std::string mimeType;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::int64_t sourcePixelWidth = 0;
    std::int64_t sourcePixelHeight = 0;
    // Read as a plain integer; nothing here compares it with the length of the decoded image.
    std::int64_t byteCount = 0;
    Rect frame;
    bool servedFromCache = false;
    bool containsSecureContent = false;

    /// `imageData` decoded as strict standard base64 (RFC 4648, padded, nothing
    /// tolerated); absent when it is not valid. Computed on each call.
    [[nodiscard]] std::optional<std::string> decodedImageData() const;

    // Compares `imageData` as text, not as decoded bytes.
    friend bool operator==(const ScreenshotResult&, const ScreenshotResult&) = default;
};
// Lists twelve data members; `decodedImageData` is a member function and takes no part in coding.
BOOST_DESCRIBE_STRUCT(ScreenshotResult, (),
                      (objectIdentifier, mode, imageData, mimeType, pixelWidth, pixelHeight, sourcePixelWidth,
                       sourcePixelHeight, byteCount, frame, servedFromCache, containsSecureContent))

} // namespace ombrix
