/*
 * Checks the JSON object each tool description becomes by comparing the whole single-line text
 * byte for byte. Each test builds a ToolDescription from a name, an optional description, a
 * parameter list and optional hints. It turns that into a JSON value with toolDescriptionToJson,
 * or toolListResult for a list, and writes it with stdoutLineStyle. In the expected texts, object
 * members come out in sorted key order while array elements keep their given order.
 */
#include "mcp/ToolDescription.h"
#include "core/json/JsonWriter.h"

#include <gtest/gtest.h>

namespace ombrix::mcp {
namespace {

// Renders one tool as the single line that every expectation below is written in.
std::string written(const ToolDescription& tool) { return toJsonText(toolDescriptionToJson(tool), stdoutLineStyle); }

TEST(ToolDescription, AToolWithoutParametersHasAClosedBareSchema) {
    // The two true flags come out as readOnlyHint and idempotentHint, and false flags are left
    // out. With no parameters, the schema is closed by additionalProperties false and carries no
    // properties, required or description.
    const ToolDescription tool{"ping", "Pings / checks.", {}, ToolHints{true, false, true, false}};
    EXPECT_EQ(written(tool),
              R"({"annotations":{"idempotentHint":true,"readOnlyHint":true},"description":"Pings / checks.",)"
              R"("inputSchema":{"additionalProperties":false,"type":"object"},"name":"ping"})");
}

// Each parameter is given as its name, type, item type, description, default and required flag.
TEST(ToolDescription, ParametersListTypesDefaultsAndRequiredInOrder) {
    ToolDescription tool{"find", "Finds.", {}, std::nullopt};
    // The parameters are declared out of name order on purpose. Properties come out sorted by
    // name, but "required" keeps the declaration order, giving zeta before alpha.
    tool.parameters = {
        {"zeta", SchemaType::string, std::nullopt, "Z.", std::nullopt, true},
        {"fields", SchemaType::array, SchemaType::string, "F.", std::nullopt, false},
        {"hidden", SchemaType::boolean, std::nullopt, "H.", JsonValue::boolean(true), false},
        {"alpha", SchemaType::number, std::nullopt, "A.", std::nullopt, true},
    };
    // Once there are parameters, the tool description is repeated inside inputSchema and
    // additionalProperties is no longer written. Only the array parameter gets "items", and only
    // the parameter with a default gets "default".
    EXPECT_EQ(written(tool), R"({"description":"Finds.","inputSchema":{"description":"Finds.","properties":{)"
                             R"("alpha":{"description":"A.","type":"number"},)"
                             R"("fields":{"description":"F.","items":{"type":"string"},"type":"array"},)"
                             R"("hidden":{"default":true,"description":"H.","type":"boolean"},)"
                             R"("zeta":{"description":"Z.","type":"string"}},)"
                             R"("required":["zeta","alpha"],"type":"object"},"name":"find"})");
}

// With no parameter required, the "required" member is left out entirely, while annotations still
// appear holding only destructiveHint.
TEST(ToolDescription, NoRequiredMemberWhenNothingIsRequiredAndEmptyHintsStayListed) {
    ToolDescription tool{"drop",
                         "Drops.",
                         {{"id", SchemaType::string, std::nullopt, "I.", std::nullopt, false}},
                         ToolHints{false, true, false, false}};
    EXPECT_EQ(written(tool), R"({"annotations":{"destructiveHint":true},"description":"Drops.","inputSchema":)"
                             R"({"description":"Drops.","properties":{"id":{"description":"I.","type":"string"}},)"
                             R"("type":"object"},"name":"drop"})");
}

// Tools without description or hints carry only their name and the closed schema. The list keeps b
// before a instead of sorting them.
TEST(ToolDescription, TheListKeepsTheToolOrder) {
    const std::vector<ToolDescription> tools{{"b", std::nullopt, {}, std::nullopt},
                                             {"a", std::nullopt, {}, std::nullopt}};
    EXPECT_EQ(toJsonText(toolListResult(tools), stdoutLineStyle),
              R"({"tools":[{"inputSchema":{"additionalProperties":false,"type":"object"},"name":"b"},)"
              R"({"inputSchema":{"additionalProperties":false,"type":"object"},"name":"a"}]})");
}

} // namespace
} // namespace ombrix::mcp
