// Completing a call's arguments with the catalog's defaults and reading them in
// catalog order: which failure is reported first, and what reaches the tool.
#include "core/json/JsonReader.h"
#include "server/ToolArguments.h"
#include "server/ToolCallError.h"
#include "server/ToolCatalog.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrix {
namespace {

const std::vector<ToolParameter>& parametersOf(std::string_view tool) {
    const ToolEntry* entry = findTool(tool);
    if (entry == nullptr) throw std::logic_error("no tool " + std::string(tool));
    return entry->parameters;
}

ToolArguments read(std::string_view tool, std::string_view argumentsJson) {
    return ToolArguments::read(parametersOf(tool), parseJson(argumentsJson).asObject());
}

// The error message of reading, or "" when reading succeeds.
std::string failureOf(std::string_view tool, std::string_view argumentsJson) {
    try {
        (void)read(tool, argumentsJson);
    } catch (const ToolCallError& error) {
        return error.what();
    }
    return "";
}

struct FailureCase {
    std::string tool;
    std::string argumentsJson;
    std::string message;
};

class ReportsTheFirstFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ReportsTheFirstFailure, OfTheCall) {
    const FailureCase& c = GetParam();
    EXPECT_EQ(failureOf(c.tool, c.argumentsJson), c.message) << c.tool << " " << c.argumentsJson;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ReportsTheFirstFailure,
    testing::Values(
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

TEST(ToolArguments, FillsDeclaredDefaultsAndLeavesOtherOptionalsAbsent) {
    const ToolArguments screenshot = read("take_screenshot", R"({"targetIdentifier":"t"})");
    EXPECT_EQ(screenshot.string("targetIdentifier"), "t");
    EXPECT_EQ(screenshot.string("mode"), "group");
    EXPECT_FALSE(screenshot.boolean("acknowledgeSecureContent"));
    EXPECT_EQ(screenshot.optionalString("objectIdentifier"), std::nullopt);
    EXPECT_EQ(screenshot.optionalInteger("maximumPixelDimension"), std::nullopt);

    EXPECT_TRUE(read("find_views", R"({"targetIdentifier":"t","query":"q"})").boolean("includeHidden"));
    EXPECT_TRUE(read("capture_snapshot", R"({"targetIdentifier":"t"})").boolean("refreshFirst"));
    EXPECT_FALSE(read("get_hierarchy", R"({"targetIdentifier":"t"})").boolean("includeLayoutGuides"));
}

TEST(ToolArguments, GivenValuesReplaceDefaultsAfterCoercion) {
    const ToolArguments arguments =
        read("get_hierarchy", R"({"targetIdentifier":"t","depth":"3","includeLayoutGuides":"TRUE"})");
    EXPECT_EQ(arguments.optionalInteger("depth"), 3);
    EXPECT_TRUE(arguments.boolean("includeLayoutGuides"));

    const ToolArguments diff = read("diff_snapshots", R"({"baseSnapshotIdentifier":"a","headSnapshotIdentifier":"b",
        "fields":"[\"frames\"]","frameTolerance":"0.25","limitPerCategory":2.0})");
    EXPECT_EQ(diff.optionalStringList("fields"), std::vector<std::string>{"frames"});
    EXPECT_EQ(diff.optionalDouble("frameTolerance"), 0.25);
    EXPECT_EQ(diff.optionalInteger("limitPerCategory"), 2);
    EXPECT_EQ(diff.optionalString("scopeObjectIdentifier"), std::nullopt);
}

TEST(ToolArguments, AskingForAnUndeclaredTypeIsAProgrammingError) {
    const ToolArguments arguments = read("get_hierarchy", R"({"targetIdentifier":"t"})");
    EXPECT_THROW((void)arguments.boolean("targetIdentifier"), std::logic_error);
    EXPECT_THROW((void)arguments.string("rootObjectIdentifier"), std::logic_error);
}

} // namespace
} // namespace ombrix
