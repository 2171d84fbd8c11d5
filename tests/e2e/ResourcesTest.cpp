// resources/list, resources/templates/list and resources/read through the
// binary: what the host is asked, the exact replies, and the error replies.
#include "ResourceFixture.h"

#include "core/bridge/HostClientMessages.h"
#include "core/models/InspectionModels.h"
#include "core/models/RecordCoding.h"
#include "server/ResourceTexts.h"

#include <cerrno>

namespace ombrix {
namespace {

// The fixed entry for the targets resource. It always comes first in a listing and is the whole
// listing when the host cannot be asked or gives nothing usable.
const std::string targetsEntry =
    R"({"description":"Every app currently attached to the Ombrix inspector, in the same shape `list_targets` returns.\n\n)"
    R"(Subscribe to this to hear about targets appearing, going away, or losing their connection.",)"
    R"("mimeType":"application/json","name":"Attached targets","uri":"ombrix://targets"})";

// One hierarchy entry per target. `displayName` is the application name, or the identifier when
// the name is absent. The identifier goes into the URI exactly as the host gave it.
std::string concreteEntry(const std::string& identifier, const std::string& displayName) {
    return R"({"description":"Root view nodes of )" + displayName +
           R"(. Updated when the host re-fetches this target's view tree, not when the app's own UI changes -- )"
           R"(Ombrix only looks when asked.","mimeType":"application/json","name":")" +
           displayName + R"( hierarchy","uri":"ombrix://targets/)" + identifier + R"(/hierarchy"})";
}

// The host's order is kept (T-2 before T-1), not sorted. T-1 has no application name, so it is
// listed as "T-1". E keeps its empty name. "not a uri" contains spaces and makes no valid URI, so
// it is dropped. "My%20App" stays escaped.
TEST_F(ResourceTest, ListsTheTargetsResourceThenOneHierarchyResourcePerTargetInTheHostsOrder) {
    host.onMethod("targets.list", HostReply::result(parseJson(R"({"targets":[
        {"targetIdentifier":"T-2","applicationName":"Zeta","deviceKind":"device","serverVersion":1},
        {"targetIdentifier":"T-1","deviceKind":"simulator","serverVersion":1},
        {"targetIdentifier":"E","applicationName":"","deviceKind":"simulator","serverVersion":1},
        {"targetIdentifier":"not a uri","applicationName":"Blank","deviceKind":"simulator","serverVersion":1},
        {"targetIdentifier":"My%20App","applicationName":"Mine","deviceKind":"simulator","serverVersion":1}]})")));

    // No application name: listed under the identifier; an empty one still
    // names it. An identifier that makes no URI is left out.
    EXPECT_EQ(compact(resultOf("resources/list")), R"({"resources":[)" + targetsEntry + "," +
                                                       concreteEntry("T-2", "Zeta") + "," +
                                                       concreteEntry("T-1", "T-1") + "," + concreteEntry("E", "") +
                                                       "," + concreteEntry("My%20App", "Mine") + "]}");
    // One host call per listing, sent with no `params` member at all.
    EXPECT_EQ(receivedMethods(), std::vector<std::string>{"targets.list"});
    EXPECT_EQ(member(lastRequestWithoutIdentifier(), "params"), JsonValue());

    // Asked afresh each time; a failing host leaves only the targets resource.
    host.onMethod("targets.list", HostReply::error("host.busy", "Busy."));
    // A host error does not make the listing fail; the listing just shrinks to the targets entry.
    EXPECT_EQ(compact(resultOf("resources/list")), R"({"resources":[)" + targetsEntry + "]}");
    host.onMethod("targets.list", HostReply::result(parseJson(R"({"targets":[{"targetIdentifier":"T"}]})")));
    // A target carrying only an identifier also leaves only the targets entry.
    EXPECT_EQ(compact(resultOf("resources/list")), R"({"resources":[)" + targetsEntry + "]}");
    // Three listings, three host calls: nothing from an earlier listing is reused.
    EXPECT_EQ(receivedMethods(), (std::vector<std::string>{"targets.list", "targets.list", "targets.list"}));
}

TEST_F(ResourceTest, WithoutTheHostListingStillWorksAndReadsFailWithTheConnectError) {
    // The host never listens, so its socket file is missing. Every read then fails with the
    // connect error for ENOENT, wrapped as -32000.
    TestHost absent(TestHost::Options{.listen = false});
    client = startClient(absent);

    EXPECT_EQ(compact(resultOf("resources/list")), R"({"resources":[)" + targetsEntry + "]}");
    EXPECT_EQ(errorOf("resources/read", uriParams("ombrix://targets")),
              std::make_pair(std::int64_t{-32000}, "Error getting resource: " + hostclient::connectFailed(ENOENT)));
    EXPECT_EQ(errorOf("resources/read", uriParams("ombrix://targets/T/hierarchy")),
              std::make_pair(std::int64_t{-32000}, "Error getting resource: " + hostclient::connectFailed(ENOENT)));

    // Neither of these needs the host.
    EXPECT_EQ(compact(resultOf("resources/templates/list")),
              R"({"resourceTemplates":[{"description":)" +
                  compact(JsonValue::string(std::string(resourceTexts::hierarchyDescription))) +
                  R"(,"mimeType":"application/json","name":"Target view hierarchy",)"
                  R"("uriTemplate":"ombrix://targets/{targetIdentifier}/hierarchy"}]})");
    // The template's parameter is known to completion, which still offers nothing.
    EXPECT_EQ(
        compact(resultOf("completion/complete",
                         R"({"ref":{"type":"ref/resource","uri":"ombrix://targets/{targetIdentifier}/hierarchy"},)"
                         R"("argument":{"name":"targetIdentifier","value":"T"}})")),
        R"({"completion":{"hasMore":false,"total":0,"values":[]}})");
    // Subscribing is accepted for any text, even one that names no resource, and never opens a
    // connection.
    subscribe("ombrix://targets");
    subscribe("no resource at all");
    EXPECT_EQ(absent.connectionCount(), 0u);
}

// The member the models do not know is dropped from the text. Keys come out sorted, with two-space
// indentation. The reply is compacted on both sides, so only the `text` string is compared
// exactly.
TEST_F(ResourceTest, ReadsTheTargetsResourceAsPrettyPrintedJsonWithSortedKeys) {
    host.onMethod("targets.list", HostReply::result(parseJson(R"({"targets":[
        {"targetIdentifier":"T-1","applicationName":"Demo","deviceDescription":"iPhone 15 / simulator",
         "deviceKind":"simulator","serverVersion":3,"unknownMember":true}]})")));
    const JsonValue result = resultOf("resources/read", uriParams("ombrix://targets"));
    EXPECT_EQ(compact(result), compact(parseJson(R"({"contents":[{"mimeType":"application/json",
        "text":"{\n  \"targets\": [\n    {\n      \"applicationName\": \"Demo\",\n      \"deviceDescription\": \"iPhone 15 / simulator\",\n      \"deviceKind\": \"simulator\",\n      \"serverVersion\": 3,\n      \"targetIdentifier\": \"T-1\"\n    }\n  ]\n}",
        "uri":"ombrix://targets"}]})")));
    // The first frame the host sees is a plain targets.list request, with no params.
    EXPECT_EQ(withoutIdentifier(host.receivedFrames().at(0)),
              parseJson(R"({"kind":"request","method":"targets.list"})"));
}

TEST_F(ResourceTest, ReadsAHierarchyResourceOneLevelDeep) {
    // A hierarchy read always asks the host for depth 1 only, whatever the URI.
    const JsonValue result = resultOf("resources/read", uriParams("ombrix://targets/ABC/hierarchy"));
    EXPECT_EQ(
        lastRequestWithoutIdentifier(),
        parseJson(R"({"kind":"request","method":"hierarchy.read","params":{"depth":1,"targetIdentifier":"ABC"}})"));
    EXPECT_EQ(memberNames(result), std::vector<std::string>{"contents"});
    const JsonArray& contents = member(result, "contents").asArray();
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_EQ(memberNames(contents[0]), (std::vector<std::string>{"mimeType", "text", "uri"}));
    EXPECT_EQ(member(contents[0], "uri"), JsonValue::string("ombrix://targets/ABC/hierarchy"));
    EXPECT_EQ(member(contents[0], "mimeType"), JsonValue::string("application/json"));
    const std::string& text = member(contents[0], "text").asString();
    // The text must equal the fixture after decoding and re-encoding in the resource text style.
    // So fields the models do not keep are dropped here too, and the keys come out sorted.
    EXPECT_EQ(text,
              recordToJsonText(decodeRecordFromJson<HierarchyReadResult>(validResults::hierarchy), resourceTextStyle));
    EXPECT_TRUE(text.starts_with("{\n  \"roots\": [\n    {\n")) << text;
}

// Which URI reaches which resource, and with which identifier sent to the host.
TEST_F(ResourceTest, MatchesTheUriAgainstTheTemplatesAsWritten) {
    // `sentIdentifier` is nullopt for the targets resource, whose request carries no identifier.
    struct Case {
        const char* uri;
        const char* sentMethod;
        std::optional<std::string> sentIdentifier;
    };
    // A query is ignored when matching but kept in the content's URI. A percent escape is passed
    // on still encoded. An empty identifier segment still matches and reaches the host as "".
    const Case reads[] = {
        {"ombrix://targets?refresh=1", "targets.list", std::nullopt},
        {"ombrix://targets/My%20App/hierarchy", "hierarchy.read", "My%20App"},
        {"ombrix://targets//hierarchy", "hierarchy.read", ""},
        {"ombrix://targets/T-1/hierarchy?depth=5", "hierarchy.read", "T-1"},
    };
    for (const Case& read : reads) {
        const JsonValue result = resultOf("resources/read", uriParams(read.uri));
        const JsonValue sent = lastRequestWithoutIdentifier();
        EXPECT_EQ(member(sent, "method"), JsonValue::string(read.sentMethod)) << read.uri;
        if (read.sentIdentifier) {
            EXPECT_EQ(member(member(sent, "params"), "targetIdentifier"), JsonValue::string(*read.sentIdentifier));
        }
        // The content names the URI as requested, query included.
        EXPECT_EQ(member(member(result, "contents").asArray().at(0), "uri"), JsonValue::string(read.uri));
    }

    // Counted so the check at the end proves that no rejected URI reached the host.
    const std::size_t framesBefore = host.receivedFrames().size();
    // Well-formed URIs that match no template give -32001 naming the URI. They include an extra
    // segment, a trailing slash, different case, a fragment, a prefix of the scheme, and no scheme
    // at all.
    for (const char* uri : {"ombrix://targets/a/b/hierarchy", "ombrix://targets/", "ombrix://target",
                            "ombrix://TARGETS", "ombrix://targets/T/hierarchy/", "ombrix://targets#top", "targets"}) {
        EXPECT_EQ(errorOf("resources/read", uriParams(uri)),
                  std::make_pair(std::int64_t{-32001}, "Resource not found: " + std::string(uri)));
    }
    // Params without a usable URI give -32602 instead: no uri, a non-string, null, empty, a raw
    // space, or a malformed percent escape.
    for (const char* params : {R"({})", R"({"uri":7})", R"({"uri":null})", R"({"uri":""})",
                               R"({"uri":"ombrix://targets/My App/hierarchy"})", R"({"uri":"ombrix://targets/%zz"})"}) {
        EXPECT_EQ(errorOf("resources/read", params),
                  std::make_pair(std::int64_t{-32602}, std::string("Invalid or missing URI parameter")))
            << params;
    }
    EXPECT_EQ(host.receivedFrames().size(), framesBefore);
}

TEST_F(ResourceTest, AFailedHostCallIsAnErrorGettingTheResource) {
    // The host's error code and message reach the client joined by ": " and behind the resource
    // prefix.
    host.onNextRequest("hierarchy.read", HostReply::error("target.notFound", "No target T."));
    EXPECT_EQ(
        errorOf("resources/read", uriParams("ombrix://targets/T/hierarchy")),
        std::make_pair(std::int64_t{-32000}, std::string("Error getting resource: target.notFound: No target T.")));

    // An identifier sent as a number fails decoding. The message starts with the member's path
    // within the reply.
    host.onNextRequest(
        "targets.list",
        HostReply::result(parseJson(R"({"targets":[{"targetIdentifier":7,"deviceKind":"d","serverVersion":1}]})")));
    const auto [code, message] = errorOf("resources/read", uriParams("ombrix://targets"));
    EXPECT_EQ(code, -32000);
    EXPECT_TRUE(message.starts_with("Error getting resource: targets[0].targetIdentifier")) << message;

    // A raw response frame with an id but no result body, so the read must fail on the frame
    // itself.
    host.onNextRequest("targets.list", HostReply::raw([](const std::string& identifier) {
                           return std::vector<std::string>{R"({"kind":"response","id":")" + identifier + "\"}\n"};
                       }));
    const std::string missingResult = "Error getting resource: Host returned a success frame without a `result` body";
    EXPECT_TRUE(errorOf("resources/read", uriParams("ombrix://targets")).second.starts_with(missingResult));

    // Nothing is cached: the next read asks again and succeeds.
    EXPECT_EQ(member(resultOf("resources/read", uriParams("ombrix://targets")), "contents").asArray().size(), 1u);
}

} // namespace
} // namespace ombrix
