/*
 * Checks ResourceUpdateRouter::resourceURIs, which turns a bridge event into the list of resource
 * URIs to report as changed. Table-driven RoutingCase values, built with the small helpers below,
 * feed one parameterized test split into three suites. The target topics always give the targets
 * URI whatever the payload. A hierarchy reload gives one hierarchy URI built from a string
 * targetIdentifier unless initiator is exactly "agent". Any other spelling of a topic gives
 * nothing. Two further tests pin the topic strings and tie the routed URIs to the ones the
 * resource listing advertises.
 */
#include "core/routing/ResourceUpdateRouter.h"
#include "core/routing/ResourceURI.h"
#include "server/ResourceTexts.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace ombrix {
namespace {

using URIs = std::vector<std::string>;

// Wraps a std::string as a JSON string value so that payload literals stay short.
JsonValue text(std::string value) { return JsonValue::string(std::move(value)); }

// Builds an event with the given topic. The payload defaults to nullopt, which some cases need
// kept distinct from an empty JsonObject.
MCPBridgeEvent event(std::string topic, std::optional<JsonObject> payload = std::nullopt) {
    MCPBridgeEvent result;
    result.topic = std::move(topic);
    result.payload = std::move(payload);
    return result;
}

JsonObject payload(std::vector<JsonObject::Member> members) { return JsonObject(std::move(members)); }

// name labels the case, and expected is the exact URI list in order. An empty list means the event
// changes nothing.
struct RoutingCase {
    const char* name;
    MCPBridgeEvent event;
    URIs expected;
};

// Lets gtest print a failing parameter by its case name instead of by its raw bytes.
void PrintTo(const RoutingCase& routingCase, std::ostream* out) { *out << routingCase.name; }

// Uses the case name as the test-name suffix, so names must be unique within a suite and use only
// letters, digits and underscores.
std::string caseName(const ::testing::TestParamInfo<RoutingCase>& info) { return info.param.name; }

class ResourceUpdateRouting : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(ResourceUpdateRouting, GivesTheChangedResources) {
    EXPECT_EQ(ResourceUpdateRouter::resourceURIs(GetParam().event), GetParam().expected);
}

// Shared expected lists: the single targets URI, or no URIs at all.
const URIs targets{"ombrix://targets"};
const URIs none{};

// The target topics never read the payload, so a reload-shaped one changes nothing.
const JsonObject reloadOfDemo = payload({{"targetIdentifier", text("demo")}, {"initiator", text("agent")}});

// The three target topics give the targets URI whether the payload is missing, empty or shaped
// like a reload.
INSTANTIATE_TEST_SUITE_P(
    TargetTopics, ResourceUpdateRouting,
    ::testing::Values(RoutingCase{"attached", event("targets.attached"), targets},
                      RoutingCase{"attachedWithPayload", event("targets.attached", reloadOfDemo), targets},
                      RoutingCase{"detached", event("targets.detached"), targets},
                      RoutingCase{"detachedWithEmptyPayload", event("targets.detached", JsonObject()), targets},
                      RoutingCase{"disconnected", event("targets.disconnected"), targets},
                      RoutingCase{"disconnectedWithPayload", event("targets.disconnected", reloadOfDemo), targets}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    HierarchyReloads, ResourceUpdateRouting,
    ::testing::Values(
        RoutingCase{"identifier",
                    event("hierarchy.reloaded", payload({{"targetIdentifier", text("T")}})),
                    {"ombrix://targets/T/hierarchy"}},
        RoutingCase{"emptyIdentifier",
                    event("hierarchy.reloaded", payload({{"targetIdentifier", text("")}})),
                    {"ombrix://targets//hierarchy"}},
        RoutingCase{"identifierCopiedUnescaped",
                    event("hierarchy.reloaded", payload({{"targetIdentifier", text(" My App/2 %20\xC3\xA9 ")}})),
                    {"ombrix://targets/ My App/2 %20\xC3\xA9 /hierarchy"}},
        RoutingCase{"noPayload", event("hierarchy.reloaded"), none},
        RoutingCase{"emptyPayload", event("hierarchy.reloaded", JsonObject()), none},
        RoutingCase{"identifierNumber",
                    event("hierarchy.reloaded", payload({{"targetIdentifier", JsonValue::integer(7)}})), none},
        RoutingCase{"identifierNull", event("hierarchy.reloaded", payload({{"targetIdentifier", JsonValue::null()}})),
                    none},
        RoutingCase{"identifierArray",
                    event("hierarchy.reloaded", payload({{"targetIdentifier", JsonValue::array({text("T")})}})), none},
        RoutingCase{"identifierMemberNameInOtherCase",
                    event("hierarchy.reloaded", payload({{"targetidentifier", text("T")}})), none},
        RoutingCase{
            "agentInitiated",
            event("hierarchy.reloaded", payload({{"targetIdentifier", text("T")}, {"initiator", text("agent")}})),
            none},
        RoutingCase{"agentInitiatedWithoutIdentifier",
                    event("hierarchy.reloaded", payload({{"initiator", text("agent")}})), none},
        RoutingCase{
            "initiatorAgentInOtherCase",
            event("hierarchy.reloaded", payload({{"targetIdentifier", text("T")}, {"initiator", text("Agent")}})),
            {"ombrix://targets/T/hierarchy"}},
        RoutingCase{
            "initiatorAgentWithBlank",
            event("hierarchy.reloaded", payload({{"targetIdentifier", text("T")}, {"initiator", text("agent ")}})),
            {"ombrix://targets/T/hierarchy"}},
        RoutingCase{
            "initiatorUser",
            event("hierarchy.reloaded", payload({{"targetIdentifier", text("T")}, {"initiator", text("user")}})),
            {"ombrix://targets/T/hierarchy"}},
        RoutingCase{"initiatorNumber",
                    event("hierarchy.reloaded",
                          payload({{"targetIdentifier", text("T")}, {"initiator", JsonValue::integer(1)}})),
                    {"ombrix://targets/T/hierarchy"}},
        RoutingCase{
            "initiatorNull",
            event("hierarchy.reloaded", payload({{"targetIdentifier", text("T")}, {"initiator", JsonValue::null()}})),
            {"ombrix://targets/T/hierarchy"}},
        RoutingCase{"initiatorAgentInAnArray",
                    event("hierarchy.reloaded",
                          payload({{"targetIdentifier", text("T")}, {"initiator", JsonValue::array({text("agent")})}})),
                    {"ombrix://targets/T/hierarchy"}}),
    caseName);

// Topics are matched exactly, so case changes, leading or trailing blanks and unknown topics give
// no URI. capabilities.swiftUIDetected also gives none, even when its payload carries a
// targetIdentifier.
INSTANTIATE_TEST_SUITE_P(
    OtherTopics, ResourceUpdateRouting,
    ::testing::Values(
        RoutingCase{"swiftUIDetected", event("capabilities.swiftUIDetected"), none},
        RoutingCase{"swiftUIDetectedWithIdentifier",
                    event("capabilities.swiftUIDetected", payload({{"targetIdentifier", text("T")}})), none},
        RoutingCase{"unknown", event("targets.renamed", payload({{"targetIdentifier", text("T")}})), none},
        RoutingCase{"emptyTopic", event(""), none}, RoutingCase{"attachedInOtherCase", event("Targets.Attached"), none},
        RoutingCase{"detachedWithTrailingBlank", event("targets.detached "), none},
        RoutingCase{"disconnectedWithLeadingBlank", event(" targets.disconnected"), none},
        RoutingCase{"reloadInOtherCase", event("Hierarchy.reloaded", payload({{"targetIdentifier", text("T")}})),
                    none}),
    caseName);

// Fixes the exact topic strings the routing cases above are written against.
TEST(ResourceUpdateRouterTopics, AreTheHostsSpellings) {
    EXPECT_EQ(ResourceUpdateRouter::Topic::targetsAttached, "targets.attached");
    EXPECT_EQ(ResourceUpdateRouter::Topic::targetsDetached, "targets.detached");
    EXPECT_EQ(ResourceUpdateRouter::Topic::targetsDisconnected, "targets.disconnected");
    EXPECT_EQ(ResourceUpdateRouter::Topic::hierarchyReloaded, "hierarchy.reloaded");
    EXPECT_EQ(ResourceUpdateRouter::Topic::capabilitiesSwiftUIDetected, "capabilities.swiftUIDetected");
}

// A client subscribes to the URI the resource listing shows it, so the router
// must produce exactly that text.
TEST(ResourceURIs, MatchWhatTheResourcesAreListedUnder) {
    // Filling the hierarchy URI with the literal placeholder "{targetIdentifier}" must reproduce
    // the listed template character for character.
    EXPECT_EQ(ResourceURI::targets, resourceTexts::targetsURI);
    EXPECT_EQ(ResourceURI::hierarchy("{targetIdentifier}"), resourceTexts::hierarchyURITemplate);
    // Uses a dotted identifier, an empty one and one with a space and a slash. For each, the
    // router's output must equal ResourceURI::hierarchy, and the streamed identifier labels any
    // failure.
    for (const std::string identifier : {"com.example.App-1", "", "a b/c"}) {
        const MCPBridgeEvent reload = event("hierarchy.reloaded", payload({{"targetIdentifier", text(identifier)}}));
        EXPECT_EQ(ResourceUpdateRouter::resourceURIs(reload), URIs{ResourceURI::hierarchy(identifier)}) << identifier;
    }
}

} // namespace
} // namespace ombrix
