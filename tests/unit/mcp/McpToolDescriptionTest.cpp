/*
 * Checks how a tool description turns into MCP JSON, compared as compact text written in the
 * stdout line style. The expected texts show object members in name order and hints listed only
 * when true. The input schema is closed with additionalProperties false when there are no
 * parameters. Otherwise it lists the properties, copies the tool's description and names the
 * required parameters. toolListResult wraps the tools in a tools array.
 */
#include "core/json/JsonWriter.h"
#include "mcp/McpToolDescription.h"

#include <gtest/gtest.h>

namespace ombrix {
namespace {

// Serializes one tool so each test can compare a single exact string.
std::string written(const McpToolDescription& tool) {
    return toJsonText(toolDescriptionToJson(tool), stdoutLineStyle);
}

TEST(McpToolDescription, AToolWithoutParametersHasAClosedBareSchema) {
    // Of the four hints only the true ones are written: the first and third here become
    // readOnlyHint and idempotentHint.
    const McpToolDescription tool{"ping", "Pings / checks.", {}, McpToolHints{true, false, true, false}};
    EXPECT_EQ(written(tool),
              R"({"annotations":{"idempotentHint":true,"readOnlyHint":true},"description":"Pings / checks.",)"
              R"("inputSchema":{"additionalProperties":false,"type":"object"},"name":"ping"})");
}

TEST(McpToolDescription, ParametersListTypesDefaultsAndRequiredInOrder) {
    McpToolDescription tool{"find", "Finds.", {}, std::nullopt};
    // Each row gives the name, the type, the item type for arrays, the description, a default, and
    // whether the parameter is required.
    tool.parameters = {
        {"zeta", McpSchemaType::string, std::nullopt, "Z.", std::nullopt, true},
        {"fields", McpSchemaType::array, McpSchemaType::string, "F.", std::nullopt, false},
        {"hidden", McpSchemaType::boolean, std::nullopt, "H.", JsonValue::boolean(true), false},
        {"alpha", McpSchemaType::number, std::nullopt, "A.", std::nullopt, true},
    };
    // Properties come out sorted by name, but required keeps declaration order, zeta before alpha.
    // The array's item type becomes items, and the default is written as given.
    EXPECT_EQ(written(tool),
              R"({"description":"Finds.","inputSchema":{"description":"Finds.","properties":{)"
              R"("alpha":{"description":"A.","type":"number"},)"
              R"("fields":{"description":"F.","items":{"type":"string"},"type":"array"},)"
              R"("hidden":{"default":true,"description":"H.","type":"boolean"},)"
              R"("zeta":{"description":"Z.","type":"string"}},)"
              R"("required":["zeta","alpha"],"type":"object"},"name":"find"})");
}

TEST(McpToolDescription, NoRequiredMemberWhenNothingIsRequiredAndEmptyHintsStayListed) {
    // With one optional parameter the schema has properties but neither a required member nor
    // additionalProperties.
    McpToolDescription tool{"drop", "Drops.", {{"id", McpSchemaType::string, std::nullopt, "I.", std::nullopt, false}},
                            McpToolHints{false, true, false, false}};
    // Only the second hint is true, so annotations holds destructiveHint alone.
    EXPECT_EQ(written(tool), R"({"annotations":{"destructiveHint":true},"description":"Drops.","inputSchema":)"
                             R"({"description":"Drops.","properties":{"id":{"description":"I.","type":"string"}},)"
                             R"("type":"object"},"name":"drop"})");
}

TEST(McpToolDescription, TheListKeepsTheToolOrder) {
    const std::vector<McpToolDescription> tools{{"b", std::nullopt, {}, std::nullopt},
                                                {"a", std::nullopt, {}, std::nullopt}};
    // Array elements keep their order, b before a, unlike object members, and tools with no
    // description or hints leave those members out.
    EXPECT_EQ(toJsonText(toolListResult(tools), stdoutLineStyle),
              R"({"tools":[{"inputSchema":{"additionalProperties":false,"type":"object"},"name":"b"},)"
              R"({"inputSchema":{"additionalProperties":false,"type":"object"},"name":"a"}]})");
}

} // namespace
} // namespace ombrix
