// Completing a call's arguments with the declared defaults and reading them in
// parameter order: which failure a tool call reports first, what reaches the
// tool, and the parameter list a table of rows declares.
#include "ServerFixture.h"

#include "core/json/JsonReader.h"
#include "server/ToolArguments.h"
#include "server/ToolParameter.h"

#include <boost/describe/class.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {
namespace {

// One tool call sent through the fixture's server. The messages below come from that server's real
// parameter lists for these tools.
struct FailureCase {
    std::string tool;
    std::string argumentsJson;
    /// The error result's text; "" for a call that is no error.
    std::string message;
};

// Names a failing case in googletest output by its tool and arguments.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.tool << " " << c.argumentsJson; }

// Each case gets a fresh fixture, so every call runs against its own server, test host and
// session.
class ReportsTheFirstFailure : public ServerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReportsTheFirstFailure, OfTheCall) {
    const FailureCase& c = GetParam();
    const std::string error = errorOf(c.tool, c.argumentsJson);
    // errorOf reports a successful call as "<not an error: ...>". Mapping that to "" lets the
    // cases that must succeed be written with an empty message.
    EXPECT_EQ(error.starts_with("<not an error") ? "" : error, c.message);
}

// Each call reports exactly one failure: every missing required parameter is checked before any
// value is read. When several values are wrong, the first in the catalog's parameter order is the
// one reported.
INSTANTIATE_TEST_SUITE_P(
    Calls, ReportsTheFirstFailure,
    ::testing::Values(
        FailureCase{"get_hierarchy", "{}", "Missing required parameter 'targetIdentifier'"},
        // A missing parameter is reported before a mistyped one, even one earlier in order.
        FailureCase{"find_views", R"({"targetIdentifier":7})", "Missing required parameter 'query'"},
        FailureCase{"diff_snapshots", R"({"limitPerCategory":"x"})",
                    "Missing required parameter 'baseSnapshotIdentifier'"},
        FailureCase{"modify_attribute", R"({"targetIdentifier":"t","objectIdentifier":"o","attributeIdentifier":"a"})",
                    "Missing required parameter 'value'"},
        // Null counts as given, and is then read like any value.
        FailureCase{"get_hierarchy", R"({"targetIdentifier":null})",
                    "Parameter 'targetIdentifier' expected type String but received type Null"},
        FailureCase{"get_hierarchy", R"({"targetIdentifier":"t","depth":null})",
                    "Parameter 'depth' expected type Int but received type Null"},
        FailureCase{"take_screenshot", R"({"targetIdentifier":"t","mode":null})",
                    "Parameter 'mode' expected type String but received type Null"},
        // Reading goes in catalog order, whatever the order of the members.
        FailureCase{"get_hierarchy", R"({"depth":2.5,"targetIdentifier":7})",
                    "Parameter 'targetIdentifier' expected type String but received type Int"},
        FailureCase{"find_views", R"({"targetIdentifier":"t","query":"x","limit":"many","matchFields":"title"})",
                    "Parameter 'matchFields' expected type Array of String but received type String"},
        FailureCase{"find_views", R"({"targetIdentifier":"t","query":"x","includeHidden":0})",
                    "Parameter 'includeHidden' expected type Bool but received type Int"},
        FailureCase{"modify_attribute",
                    R"({"targetIdentifier":"t","objectIdentifier":"o","attributeIdentifier":"a","value":{}})",
                    "Parameter 'value' expected type AttributeValueInput but received type Object"},
        // Members that name no parameter are ignored.
        FailureCase{"list_snapshots", R"({"unknown":[1,2],"targetIdentifier":"t"})", ""},
        FailureCase{"ping_host", R"({"anything":null})", ""}));

// A struct shaped like take_screenshot's and diff_snapshots' arguments together:
// every value type, defaults of two kinds, optionals of every kind.
struct Sample {
    // A plain member is required unless its declaration gives a default. mode and
    // acknowledgeSecureContent have defaults, so they are not required, while objectIdentifiers
    // has none and is. Every std::optional member is optional.
    std::string targetIdentifier;
    std::optional<std::string> objectIdentifier;
    std::string mode;
    std::optional<std::int64_t> maximumPixelDimension;
    bool acknowledgeSecureContent;
    std::optional<std::vector<std::string>> fields;
    std::optional<double> frameTolerance;
    std::vector<std::string> objectIdentifiers;
    std::optional<AttributeValueInput> value;
};
// Boost.Describe makes these members and their names visible at compile time. The parameter names
// expected below are these member names, not the strings passed to parameter().
BOOST_DESCRIBE_STRUCT(Sample, (),
                      (targetIdentifier, objectIdentifier, mode, maximumPixelDimension, acknowledgeSecureContent,
                       fields, frameTolerance, objectIdentifiers, value))

const std::vector<ToolParameter>& sampleParameters() {
    // Built once and returned by reference. The first string becomes the description. A second
    // argument becomes the declared default as JSON: "group" gives JsonValue::string("group"), and
    // false gives JsonValue::boolean(false).
    static const std::vector<ToolParameter> parameters = declareParameters<Sample>(
        parameter<&Sample::targetIdentifier>("target"), parameter<&Sample::objectIdentifier>("object"),
        parameter<&Sample::mode>("mode", "group"), parameter<&Sample::maximumPixelDimension>("pixels"),
        parameter<&Sample::acknowledgeSecureContent>("acknowledge", false), parameter<&Sample::fields>("fields"),
        parameter<&Sample::frameTolerance>("tolerance"), parameter<&Sample::objectIdentifiers>("objects"),
        parameter<&Sample::value>("value"));
    return parameters;
}

Sample read(std::string_view argumentsJson) {
    // The JSON must be an object, since readArguments takes the members of the call's argument
    // object.
    return readArguments<Sample>(sampleParameters(), parseJson(argumentsJson).asObject());
}

TEST(ToolArguments, RowsDeclareNameTypeRequirednessAndDefaultFromTheMember) {
    struct Expected {
        std::string_view name;
        ToolValueType type;
        bool required;
        std::optional<JsonValue> declaredDefault;
        std::string_view description;
    };
    // One row per member, in the order BOOST_DESCRIBE_STRUCT lists them.
    const Expected expected[] = {
        {"targetIdentifier", ToolValueType::string, true, std::nullopt, "target"},
        {"objectIdentifier", ToolValueType::string, false, std::nullopt, "object"},
        {"mode", ToolValueType::string, false, JsonValue::string("group"), "mode"},
        {"maximumPixelDimension", ToolValueType::integer, false, std::nullopt, "pixels"},
        {"acknowledgeSecureContent", ToolValueType::boolean, false, JsonValue::boolean(false), "acknowledge"},
        {"fields", ToolValueType::stringList, false, std::nullopt, "fields"},
        {"frameTolerance", ToolValueType::floatingPoint, false, std::nullopt, "tolerance"},
        {"objectIdentifiers", ToolValueType::stringList, true, std::nullopt, "objects"},
        {"value", ToolValueType::attributeValueInput, false, std::nullopt, "value"},
    };
    const std::vector<ToolParameter>& parameters = sampleParameters();
    // Asserted rather than expected, so that a wrong count stops the test before the loop indexes
    // past the shorter list.
    ASSERT_EQ(parameters.size(), std::size(expected));
    for (std::size_t index = 0; index < parameters.size(); ++index) {
        // Names the member in every failure inside this iteration.
        SCOPED_TRACE(expected[index].name);
        EXPECT_EQ(parameters[index].name, expected[index].name);
        EXPECT_EQ(parameters[index].valueType, expected[index].type);
        EXPECT_EQ(parameters[index].required, expected[index].required);
        EXPECT_EQ(parameters[index].declaredDefault, expected[index].declaredDefault);
        EXPECT_EQ(parameters[index].description, expected[index].description);
    }
}

TEST(ToolArguments, FillsDeclaredDefaultsAndLeavesOtherOptionalsAbsent) {
    // Only the required members are given. An empty array counts as given for objectIdentifiers.
    const Sample sample = read(R"({"targetIdentifier":"t","objectIdentifiers":[]})");
    EXPECT_EQ(sample.targetIdentifier, "t");
    EXPECT_EQ(sample.mode, "group");
    EXPECT_FALSE(sample.acknowledgeSecureContent);
    EXPECT_EQ(sample.objectIdentifier, std::nullopt);
    EXPECT_EQ(sample.maximumPixelDimension, std::nullopt);
    EXPECT_EQ(sample.fields, std::nullopt);
    EXPECT_EQ(sample.frameTolerance, std::nullopt);
    EXPECT_TRUE(sample.objectIdentifiers.empty());
    EXPECT_FALSE(sample.value.has_value());
}

TEST(ToolArguments, GivenValuesReplaceDefaultsAfterCoercion) {
    // Every value is given as a string, so each string coercion from the reading tables is used
    // here: "3" becomes 3, "TRUE" becomes true, array texts become lists, and "0.25" becomes 0.25.
    const Sample sample = read(R"({"targetIdentifier":"t","objectIdentifiers":"[\"0x1\"]","mode":"solo",
        "maximumPixelDimension":"3","acknowledgeSecureContent":"TRUE","fields":"[\"frames\"]",
        "frameTolerance":"0.25","value":"{\"kind\":\"bool\",\"data\":true}"})");
    EXPECT_EQ(sample.objectIdentifiers, std::vector<std::string>{"0x1"});
    EXPECT_EQ(sample.mode, "solo");
    EXPECT_EQ(sample.maximumPixelDimension, 3);
    EXPECT_TRUE(sample.acknowledgeSecureContent);
    EXPECT_EQ(sample.fields, std::vector<std::string>{"frames"});
    // 0.25 is exact in binary, so comparing the double for equality is sound here.
    EXPECT_EQ(sample.frameTolerance, 0.25);
    ASSERT_TRUE(sample.value.has_value());
    EXPECT_EQ(sample.value->kind, "bool");
    EXPECT_EQ(sample.value->data, JsonValue::boolean(true));
    // A whole double such as 2.0 reads as the Int 2 into an optional int64 member.
    EXPECT_EQ(
        read(R"({"targetIdentifier":"t","objectIdentifiers":[],"maximumPixelDimension":2.0})").maximumPixelDimension,
        2);
}

} // namespace
} // namespace ombrix
