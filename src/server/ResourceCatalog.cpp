/*
 * Declares the server's resource table once. Each entry has an argument struct described with
 * Boost.Describe, its parameter rows, and a read function that asks the host and returns the reply
 * as pretty-printed JSON text. The table is split two ways from this one source. Entries with no
 * parameters become fixed resources, and entries with parameters become URI templates, so no entry
 * appears in both lists. readResource matches a URI against the same table and passes the template
 * variables to the entry's function as arguments.
 */
#include "server/ResourceCatalog.h"

#include "core/json/JsonWriter.h"
#include "core/models/RecordCoding.h"
#include "server/BridgeParameters.h"
#include "server/OmbrixServer.h"
#include "server/ResourceTexts.h"

#include <boost/describe/class.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ombrix {
namespace {

// Turns a borrowed view into an owned string for the MCP records. An absent MIME type stays
// absent.
std::optional<std::string> optionalText(const std::optional<std::string_view>& text) {
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

/// A record as a resource's text: pretty-printed, keys sorted.
template <typename Record> std::string encodeAsJSONText(const Record& record) {
    return recordToJsonText(record, resourceTextStyle);
}

// ---- The targets resource ----

struct TargetsArguments {};
// Described with no members, so declareParameters yields no rows. The entry is then parameterless,
// and fixedResources lists it by its one URI.
BOOST_DESCRIBE_STRUCT(TargetsArguments, (), ())

/// The whole "targets.list" reply: an object with the single member "targets".
boost::asio::awaitable<std::string> readTargets(OmbrixServer& server, const mcp::RequestContext& context,
                                                TargetsArguments) {
    std::vector<TargetInfo> targets = co_await server.listTargets(context);
    // Wrapped back into TargetsListResult, so the text has the same single "targets" member as the
    // host's reply.
    co_return encodeAsJSONText(TargetsListResult{std::move(targets)});
}

// ---- The hierarchy resource ----

struct HierarchyArguments {
    std::string targetIdentifier;
};
BOOST_DESCRIBE_STRUCT(HierarchyArguments, (), (targetIdentifier))

struct HierarchyReadParameters {
    std::string targetIdentifier;
    std::int64_t depth;
};
// Described so that bridgeParameters can build the request from the struct's fields, depth
// included.
BOOST_DESCRIBE_STRUCT(HierarchyReadParameters, (), (targetIdentifier, depth))

/// The whole "hierarchy.read" reply: an object with the single member "roots".
boost::asio::awaitable<std::string> readHierarchy(OmbrixServer& server, const mcp::RequestContext& context,
                                                  HierarchyArguments arguments) {
    // Always one level deep: the roots, their child lists unexpanded.
    const HierarchyReadParameters parameters{std::move(arguments.targetIdentifier), 1};
    // The whole decoded result is encoded, not just its roots.
    const HierarchyReadResult read =
        co_await server.callHost<HierarchyReadResult>(context, "hierarchy.read", bridgeParameters(parameters));
    co_return encodeAsJSONText(read);
}

} // namespace

const std::vector<ResourceEntry>& resourceCatalog() {
    using namespace resourceTexts;
    // A function-local static, built on the first call; C++ makes that first initialisation happen
    // once. The returned reference stays valid for the whole process.
    static const std::vector<ResourceEntry> catalog{
        {{mcp::UriTemplate(targetsURI)},
         targetsName,
         targetsDescription,
         declareParameters<TargetsArguments>(),
         jsonMimeType,
         &binding::readAndRun<readTargets>},
        {{mcp::UriTemplate(hierarchyURITemplate)},
         hierarchyName,
         hierarchyDescription,
         declareParameters<HierarchyArguments>(parameter<&HierarchyArguments::targetIdentifier>({})),
         jsonMimeType,
         &binding::readAndRun<readHierarchy>},
    };
    return catalog;
}

std::vector<mcp::Resource> fixedResources(const std::vector<ResourceEntry>& catalog) {
    std::vector<mcp::Resource> resources;
    for (const ResourceEntry& entry : catalog) {
        // An empty parameter list is what makes an entry fixed, whatever its template text.
        if (!entry.parameters.empty()) continue;
        for (const mcp::UriTemplate& uri : entry.uriTemplates) {
            resources.push_back(
                {uri.text(), std::string(entry.name), std::string(entry.description), optionalText(entry.mimeType)});
        }
    }
    return resources;
}

std::vector<mcp::ResourceTemplate> resourceTemplates(const std::vector<ResourceEntry>& catalog) {
    std::vector<mcp::ResourceTemplate> templates;
    for (const ResourceEntry& entry : catalog) {
        // This is the converse of fixedResources' test, so together the two lists cover each entry
        // exactly once.
        if (entry.parameters.empty()) continue;
        for (const mcp::UriTemplate& uriTemplate : entry.uriTemplates) {
            templates.push_back({uriTemplate.text(), std::string(entry.name), std::string(entry.description),
                                 optionalText(entry.mimeType)});
        }
    }
    return templates;
}

} // namespace ombrix
