// The tool catalog as a client lists it.
#include "JsonParts.h"

#include "core/json/JsonReader.h"
#include "server/ToolTexts.h"
#include "support/McpStdioClient.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ombrix {
namespace {

using testSupport::McpStdioClient;
using testSupport::requestLine;

// Writes raw as a JSON string, so the expected texts escape the server's wording the same way and
// still match when ToolTexts changes.
std::string quoted(std::string_view raw) { return compact(JsonValue::string(std::string(raw))); }

// All tests share one tools/list reply: SetUpTestSuite fetches it once, and the accessors below
// look tools and parameters up by name in it.
class ToolsList : public testing::Test {
protected:
    // Runs again for every repetition of the suite (--gtest_repeat): starts afresh.
    static void SetUpTestSuite() {
        // Clearing first keeps a repeated suite from appending a second copy of every tool to
        // order_.
        order_.clear();
        tools_.clear();
        McpStdioClient client(OMBRIX_MCP_BINARY);
        client.initialize();
        const auto reply = client.request(requestLine(1, "tools/list"));
        // Without a reply every test fails on the empty catalog; a failed
        // assertion here would only have them reported as skipped.
        if (!reply) return;
        // The raw text is kept for searches that must cover every byte of the reply, not only the
        // parsed members.
        replyText_ = *reply;
        const JsonValue parsed = parseJson(*reply);
        for (const JsonValue& tool : member(member(parsed, "result"), "tools").asArray()) {
            order_.push_back(member(tool, "name").asString());
            // order_ keeps the reply's order and any duplicates, while tools_ is sorted by name
            // and keeps one entry per name, so a repeated name shows up only in the order test.
            tools_[order_.back()] = tool;
        }
    }

    // at throws std::out_of_range for a tool the catalog lacks, which fails the calling test.
    static const JsonValue& tool(const std::string& name) { return tools_.at(name); }
    static const JsonValue& schema(const std::string& name) { return member(tool(name), "inputSchema"); }
    // A missing member reads as null, which is how the tests below check that a schema part is
    // absent.
    static const JsonValue& property(const std::string& toolName, std::string_view parameter) {
        return member(member(schema(toolName), "properties"), parameter);
    }

    static inline std::string replyText_;
    static inline std::vector<std::string> order_;
    static inline std::map<std::string, JsonValue> tools_;
};

// The test checks order_ because tools_ iterates alphabetically and would hide the catalog's
// order.
TEST_F(ToolsList, ListsTheFifteenToolsInCatalogOrder) {
    EXPECT_EQ(order_,
              (std::vector<std::string>{"ping_host", "list_targets", "get_hierarchy", "find_views", "read_attributes",
                                        "read_view_details", "take_screenshot", "list_class_methods",
                                        "refresh_hierarchy", "capture_snapshot", "list_snapshots", "drop_snapshot",
                                        "diff_snapshots", "invoke_method", "modify_attribute"}));
}

// Compared as exact text, so key order, spacing and any extra member must match what compact
// writes.
TEST_F(ToolsList, PingHostIsListedExactly) {
    EXPECT_EQ(compact(tool("ping_host")),
              R"({"annotations":{"idempotentHint":true,"readOnlyHint":true},"description":)" +
                  quoted(toolDescription("ping_host")) +
                  R"(,"inputSchema":{"additionalProperties":false,"type":"object"},"name":"ping_host"})");
    // list_targets takes no parameters either, so its schema is the same bare object with
    // additionalProperties false and no properties.
    EXPECT_EQ(compact(schema("list_targets")), R"({"additionalProperties":false,"type":"object"})");
}

TEST_F(ToolsList, GetHierarchyIsListedExactly) {
    const std::string description = quoted(toolDescription("get_hierarchy"));
    const auto p = [](std::string_view name) { return quoted(parameterDescription("get_hierarchy", name)); };
    // A tool with parameters repeats its description inside inputSchema and lists its properties
    // by name, and here only includeLayoutGuides carries a default.
    EXPECT_EQ(
        compact(tool("get_hierarchy")),
        R"({"annotations":{"readOnlyHint":true},"description":)" + description + R"(,"inputSchema":{"description":)" +
            description + R"(,"properties":{)" + R"("depth":{"description":)" + p("depth") + R"(,"type":"number"},)" +
            R"("includeLayoutGuides":{"default":false,"description":)" + p("includeLayoutGuides") +
            R"(,"type":"boolean"},)" + R"("rootObjectIdentifier":{"description":)" + p("rootObjectIdentifier") +
            R"(,"type":"string"},)" + R"("targetIdentifier":{"description":)" + p("targetIdentifier") +
            R"(,"type":"string"}},)" + R"("required":["targetIdentifier"],"type":"object"},"name":"get_hierarchy"})");
}

TEST_F(ToolsList, ListParametersCarryAnItemsSchemaWithoutDescription) {
    // An array parameter is described once; its items schema carries only the element type.
    EXPECT_EQ(compact(property("find_views", "matchFields")),
              R"({"description":)" + quoted(parameterDescription("find_views", "matchFields")) +
                  R"(,"items":{"type":"string"},"type":"array"})");
    EXPECT_EQ(compact(member(property("read_view_details", "objectIdentifiers"), "items")), R"({"type":"string"})");
    EXPECT_EQ(compact(member(property("diff_snapshots", "fields"), "items")), R"({"type":"string"})");
}

TEST_F(ToolsList, RequiredListsFollowParameterOrder) {
    // Required names follow declaration order, not alphabetical order: for modify_attribute,
    // attributeIdentifier comes third although it would sort first.
    EXPECT_EQ(compact(member(schema("diff_snapshots"), "required")),
              R"(["baseSnapshotIdentifier","headSnapshotIdentifier"])");
    EXPECT_EQ(compact(member(schema("modify_attribute"), "required")),
              R"(["targetIdentifier","objectIdentifier","attributeIdentifier","value"])");
    EXPECT_EQ(compact(member(schema("find_views"), "required")), R"(["targetIdentifier","query"])");
    // These two tools have parameters but none of them required, so the required member is left
    // out rather than listed empty.
    for (const char* name : {"list_snapshots", "drop_snapshot"}) {
        EXPECT_TRUE(member(schema(name), "properties").isObject()) << name;
        EXPECT_TRUE(member(schema(name), "required").isNull()) << name;
    }
}

TEST_F(ToolsList, NumbersAreListedAsNumberAndRecordsAsString) {
    const std::vector<std::pair<std::string, std::string>> numbers{{"get_hierarchy", "depth"},
                                                                   {"find_views", "limit"},
                                                                   {"take_screenshot", "maximumPixelDimension"},
                                                                   {"list_class_methods", "limit"},
                                                                   {"diff_snapshots", "limitPerCategory"},
                                                                   {"diff_snapshots", "frameTolerance"}};
    // The streamed names identify the failing pair, since the loop runs one assertion for every
    // pair.
    for (const auto& [toolName, parameter] : numbers) {
        EXPECT_EQ(compact(member(property(toolName, parameter), "type")), R"("number")")
            << toolName << "." << parameter;
    }
    // The value parameter of modify_attribute is typed string, whatever kind of attribute it sets.
    EXPECT_EQ(compact(member(property("modify_attribute", "value"), "type")), R"("string")");
    // Searching the raw reply finds an integer type anywhere, including in nested schemas and
    // descriptions.
    EXPECT_EQ(replyText_.find(R"("integer")"), std::string::npos);
}

TEST_F(ToolsList, OnlyTheDeclaredDefaultsAreListed) {
    // Keys join tool and parameter with a dot, and values are the default as compact JSON, so a
    // string default such as take_screenshot.mode keeps its quotes.
    const std::map<std::string, std::string> expected{
        {"get_hierarchy.includeLayoutGuides", "false"},   {"find_views.includeHidden", "true"},
        {"read_attributes.includeUserCustom", "true"},    {"read_view_details.includeUserCustom", "true"},
        {"take_screenshot.mode", R"("group")"},           {"take_screenshot.acknowledgeSecureContent", "false"},
        {"list_class_methods.includeArguments", "false"}, {"capture_snapshot.refreshFirst", "true"}};
    std::map<std::string, std::string> listed;
    for (const auto& [name, toolObject] : tools_) {
        const JsonValue& properties = member(member(toolObject, "inputSchema"), "properties");
        // Tools without parameters have no properties object and are skipped.
        if (!properties.isObject()) {
            continue;
        }
        for (const auto& [parameter, parameterSchema] : properties.asObject()) {
            // Every parameter must be described, whether or not it has a default.
            EXPECT_TRUE(member(parameterSchema, "description").isString()) << name << "." << parameter;
            if (!member(parameterSchema, "default").isNull()) {
                listed[name + "." + parameter] = compact(member(parameterSchema, "default"));
            }
        }
    }
    // Map equality fails both on a missing default and on any default the server lists beyond
    // these.
    EXPECT_EQ(listed, expected);
}

TEST_F(ToolsList, AnnotationsListOnlyTheHintsATollHas) {
    // refresh_hierarchy, capture_snapshot and drop_snapshot are absent, so they must have no
    // annotations member at all.
    const std::map<std::string, std::string> expected{
        {"ping_host", R"({"idempotentHint":true,"readOnlyHint":true})"},
        {"list_targets", R"({"idempotentHint":true,"readOnlyHint":true})"},
        {"get_hierarchy", R"({"readOnlyHint":true})"},
        {"find_views", R"({"idempotentHint":true,"readOnlyHint":true})"},
        {"read_attributes", R"({"readOnlyHint":true})"},
        {"read_view_details", R"({"readOnlyHint":true})"},
        {"take_screenshot", R"({"readOnlyHint":true})"},
        {"list_class_methods", R"({"idempotentHint":true,"readOnlyHint":true})"},
        {"list_snapshots", R"({"idempotentHint":true,"readOnlyHint":true})"},
        {"diff_snapshots", R"({"idempotentHint":true,"readOnlyHint":true})"},
        {"invoke_method", R"({"destructiveHint":true})"},
        {"modify_attribute", R"({"destructiveHint":true})"}};
    std::map<std::string, std::string> listed;
    for (const auto& [name, toolObject] : tools_) {
        if (!member(toolObject, "annotations").isNull()) {
            listed[name] = compact(member(toolObject, "annotations"));
        }
    }
    EXPECT_EQ(listed, expected);
}

TEST_F(ToolsList, SchemaDescriptionRepeatsTheToolTextOnlyForToolsWithParameters) {
    for (const auto& [name, toolObject] : tools_) {
        const JsonValue& description = member(toolObject, "description");
        // ASSERT stops the test here, before asString runs on a description that is not a string.
        ASSERT_TRUE(description.isString()) << name;
        const bool hasParameters = member(schema(name), "properties").isObject();
        // Only ping_host and list_targets may lack properties; any other tool without them fails.
        EXPECT_EQ(hasParameters, name != "ping_host" && name != "list_targets") << name;
        if (hasParameters) {
            EXPECT_EQ(member(schema(name), "description").asString(), description.asString()) << name;
            // With parameters, additionalProperties is left out; without them it appears as false,
            // as the exact listings above show.
            EXPECT_TRUE(member(schema(name), "additionalProperties").isNull()) << name;
        } else {
            EXPECT_TRUE(member(schema(name), "description").isNull()) << name;
        }
    }
}

// Starts a fresh server for each protocol version, because the version is set at initialize.
TEST(ToolsListAtEveryVersion, NeverCarriesOutputSchemaOrTitle) {
    for (const char* version : {"2025-03-26", "2025-06-18", "2025-11-25"}) {
        McpStdioClient client(OMBRIX_MCP_BINARY);
        client.initialize(version);
        const auto reply = client.request(requestLine(1, "tools/list"));
        ASSERT_TRUE(reply) << version;
        const JsonValue tools = member(member(parseJson(*reply), "result"), "tools");
        // ASSERT ends the test at the first version with a wrong count, before the loop over each
        // tool.
        ASSERT_EQ(tools.asArray().size(), 15u) << version;
        for (const JsonValue& toolObject : tools.asArray()) {
            std::set<std::string> keys;
            for (const auto& [key, value] : toolObject.asObject()) {
                keys.insert(key);
            }
            // annotations is optional, so it is removed before comparing; any other extra key,
            // such as outputSchema or title, fails the comparison, and so does a missing one.
            keys.erase("annotations");
            EXPECT_EQ(keys, (std::set<std::string>{"description", "inputSchema", "name"})) << version;
        }
    }
}

} // namespace
} // namespace ombrix
