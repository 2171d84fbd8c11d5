// The fifteen tools, in catalog order, each declared once: its argument
// struct, the rows that describe each argument (text and declared default),
// the function that runs it, and its name, text and hints. Most tools are one
// bridge request; nothing is validated here: the host judges ranges and texts.
// Each text is written one paragraph per line; "\n\n" ends every paragraph but the last.
#include "server/tools/Tools.h"

#include "core/bridge/HostClientError.h"
#include "core/snapshots/HierarchyDiff.h"
#include "core/snapshots/HierarchyDiffOptions.h"
#include "core/snapshots/SnapshotStoreRecords.h"
#include "server/BridgeParameters.h"
#include "server/OmbrixServer.h"
#include "server/tools/ForwardToHost.h"

#include <boost/describe/class.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ombrix::tools {

// ping_host: one "ping" round trip, answered with the host's version when it
// names one. A success without a usable version still shows the host is there.

namespace {

// With no members and an empty describe list, readArguments' member loop runs zero times. Any
// arguments a client sends to ping_host are ignored, and checkRequiredParameters has nothing to
// demand.
struct PingHostArguments {};
// The description is needed even for an empty struct. declareParameters compares the described
// member count, the struct's field count and the number of rows, all zero here, and compiles only
// when the three agree.
BOOST_DESCRIBE_STRUCT(PingHostArguments, (), ())

boost::asio::awaitable<mcp::ToolResult> runPingHost(OmbrixServer& server, const mcp::RequestContext& context,
                                                    PingHostArguments) {
    // sendToHost returns the raw reply rather than a decoded record, so this run can judge the
    // reply itself. No parameters object goes with the "ping".
    const MCPBridgeResponse response = co_await server.sendToHost(context, "ping", std::nullopt);
    // An error payload is thrown as it stands, so a reachable host that refuses the ping still
    // fails the call with the host's own error.
    if (response.error) {
        throw *response.error;
    }
    // Any other answer, even none at all, still shows the host is there.
    if (response.result && response.result->isObject()) {
        // The version is looked up only in an object result; a null result, an array or a bare
        // value skips to the "ok" reply below.
        const JsonValue* version = response.result->asObject().find("serverVersion");
        // Only a string version is quoted, placed between the fixed prefix and the closing
        // parenthesis. A numeric or missing "serverVersion" falls through.
        if (version != nullptr && version->isString()) {
            co_return mcp::ToolResult::text("Host MCPBridge alive (Ombrix " + version->asString() + ").");
        }
    }
    // The answer for any error-free reply without a string version, including an empty object or
    // no result at all.
    co_return mcp::ToolResult::text("ok");
}

} // namespace

// clang-format off
ToolEntry pingHost() {
    // No parameter rows follow the header, matching the memberless argument struct; a row here
    // would fail the compile-time row check.
    return declareTool<runPingHost>(
        {.exposedName = "ping_host",
         .methodName = "pingHost",
         .description =
             "Round-trips a `ping` frame through the host's MCPBridge socket and reports the host's reply.\n\n"
             "Useful for verifying that Ombrix.app is running, that the MCPBridge socket is reachable, and that the wire codec on both sides agrees on the envelope shape. Returns the host's marketing version string when the round-trip succeeds; throws when the socket cannot be opened or when the host responds with an `error` payload.",
         .hints = readOnlyIdempotentHints});
}
// clang-format on

// list_targets: the apps attached to the host, as the list inside its
// "targets.list" reply.

namespace {

// Memberless like ping_host's: list_targets takes no arguments and ignores any that are sent.
struct ListTargetsArguments {};
// Described with empty lists, so the zero-row declaration below passes the row check.
BOOST_DESCRIBE_STRUCT(ListTargetsArguments, (), ())

boost::asio::awaitable<mcp::ToolResult> runListTargets(OmbrixServer& server, const mcp::RequestContext& context,
                                                       ListTargetsArguments) {
    // The server method yields records, and ToolResult::list writes them as JSON text alone,
    // because structured content must be an object and a list is not.
    co_return mcp::ToolResult::list(co_await server.listTargets(context));
}

} // namespace

// clang-format off
ToolEntry listTargets() {
    // Declared with read-only idempotent hints and no parameter rows.
    return declareTool<runListTargets>(
        {.exposedName = "list_targets",
         .methodName = "listTargets",
         .description =
             "Lists every iOS / macOS app currently attached to the Ombrix host inspector. The target identifiers returned here are the keys that other inspection tools (`get_hierarchy`, `read_attributes`, ...) accept to scope their queries; they remain stable for the lifetime of an inspection session (including across the host's internal reconnect logic that swaps the underlying device channel under the same identifier).",
         .hints = readOnlyIdempotentHints});
}
// clang-format on

// get_hierarchy: the target's root view nodes, each expanded to a bounded
// depth, as the list inside the "hierarchy.read" reply.

namespace {

// Member order here is the parameter order in tools/list and the order the rows in getHierarchy
// must follow. A plain member without a default is required, an optional one stays absent unless
// sent, and a defaulted one is filled from its default when omitted.
struct GetHierarchyArguments {
    // Required, because it is a plain string with no declared default.
    std::string targetIdentifier;
    // Optional without a default, so omitting the root leaves this member absent.
    std::optional<std::string> rootObjectIdentifier;
    // Read as the integer value type, so besides a JSON number the other spellings
    // readToolArgument allows for integers are accepted too.
    std::optional<std::int64_t> depth;
    // A plain bool, yet not required: its row declares a default of false, which a call that omits
    // it receives.
    bool includeLayoutGuides;
};
// Lists all four members in declaration order. Leaving one out makes the described count differ
// from the struct's field count, and the declaration below stops compiling.
BOOST_DESCRIBE_STRUCT(GetHierarchyArguments, (), (targetIdentifier, rootObjectIdentifier, depth, includeLayoutGuides))

boost::asio::awaitable<mcp::ToolResult> runGetHierarchy(OmbrixServer& server, const mcp::RequestContext& context,
                                                        GetHierarchyArguments arguments) {
    // Never sent as false: a host that predates the flag must see the same request.
    JsonObject parameters = arguments.includeLayoutGuides
                                ? bridgeParameters(arguments)
                                : bridgeParameters<&GetHierarchyArguments::includeLayoutGuides>(arguments);
    // The parameters are moved into the request. The reply is decoded as HierarchyReadResult, and
    // only its root nodes reach the agent.
    HierarchyReadResult read =
        co_await server.callHost<HierarchyReadResult>(context, "hierarchy.read", std::move(parameters));
    // The roots go out as a list: JSON text with no structured content.
    co_return mcp::ToolResult::list(read.roots);
}

} // namespace

// clang-format off
ToolEntry getHierarchy() {
    using Arguments = GetHierarchyArguments;
    // The rows follow the struct's order. Only includeLayoutGuides passes a second argument; that
    // selects the defaulted overload of parameter, which makes the member non-required and lists
    // it with a default of false.
    return declareTool<runGetHierarchy>(
        {.exposedName = "get_hierarchy",
         .methodName = "getHierarchy",
         .description =
             "Reads the UI hierarchy of a target as a flat list of root view nodes (typically one per `UIWindowScene` / `NSWindow`), each optionally expanded to a bounded depth of nested children.",
         .hints = readOnlyHints},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`. Names the inspection session to query."),
        parameter<&Arguments::rootObjectIdentifier>(
            "Optional hex identifier (e.g. `0x600000abc123`) of a specific view to take as the subtree root. Pass `nil` to start from the target's top-level windows."),
        parameter<&Arguments::depth>(
            "Optional maximum traversal depth from the chosen root. Pass `nil` for an unbounded walk. `1` returns the chosen root with empty `children` arrays; `2` includes immediate children; and so on."),
        parameter<&Arguments::includeLayoutGuides>(
            "Pass `true` to include `UILayoutGuide` / `NSLayoutGuide` nodes (`nodeKind == \"layoutGuide\"`) in the tree. Defaults to `false` so structural paths and snapshot baselines built from view/layer nodes stay stable.",
            false));
}
// clang-format on

// find_views: the host searches its loaded tree and answers with the matches
// alone ("hierarchy.find"); the limit's default is the host's.

namespace {

// query is a plain string without a default, so it is required; whether it is empty is for the
// host to judge. includeHidden defaults to true. limit is optional with no declared default, so an
// omitted limit stays absent, and the 50 in its text is applied by the host, not here.
struct FindViewsArguments {
    std::string targetIdentifier;
    std::string query;
    // Read as a string list, so the other spellings readToolArgument accepts for lists are
    // accepted as well as a JSON array.
    std::optional<std::vector<std::string>> matchFields;
    std::optional<std::string> rootObjectIdentifier;
    bool includeHidden;
    std::optional<std::int64_t> limit;
};
// Same order as the members; the rows in findViews follow it.
BOOST_DESCRIBE_STRUCT(FindViewsArguments, (),
                      (targetIdentifier, query, matchFields, rootObjectIdentifier, includeHidden, limit))

} // namespace

// clang-format off
ToolEntry findViews() {
    using Arguments = FindViewsArguments;
    // forwardToHost sends the bridge parameters of the whole argument struct as "hierarchy.find"
    // and answers with the decoded SearchResult as a record result.
    return declareTool<forwardToHost<SearchResult, "hierarchy.find", Arguments>>(
        {.exposedName = "find_views",
         .methodName = "findViews",
         .description =
             "Finds views in an attached target by class name, on-screen label, or memory address, and returns just the matches.\n\n"
             "Prefer this over `get_hierarchy` whenever you are looking for something specific. A real app's tree runs to hundreds or thousands of nodes; reading all of it to find one button spends your context on nodes you will never mention again. This searches the host's already-loaded tree and sends back only the hits, each with its ancestor chain so you still know where it sits.\n\n"
             "Matching is a case-insensitive substring test -- no wildcards, no fuzzy scoring. `\"button\"` finds `UIButton` and `RoundedButton` alike. Narrow with `matchFields` rather than by writing a cleverer query.\n\n"
             "The response always reports `totalMatchCount`, so a truncated answer tells you how much you are not seeing. When it is much larger than the number of matches returned, narrow the query instead of raising `limit`.",
         .hints = readOnlyIdempotentHints},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`."),
        parameter<&Arguments::query>(
            "The substring to look for. Required and non-empty; to list the tree rather than search it, use `get_hierarchy`."),
        parameter<&Arguments::matchFields>(
            "Which fields to search. Omit to search all of them. Valid values: `className` (leaf class only -- use this to find `UIView` itself without matching every subclass), `classChain` (any ancestor class -- `UIControl` finds every button), `title` (the row label the inspector shows), `subtitle` (owning view controller or ivar name), `memoryAddress` (a substring is enough, so an address from a crash log or the Xcode debugger works)."),
        parameter<&Arguments::rootObjectIdentifier>(
            "Optional hex identifier to scope the search to one subtree. Omit to search the whole target."),
        parameter<&Arguments::includeHidden>(
            "Whether hidden views can match. Defaults to `true`; pass `false` when you only care about what the user can actually see.",
            true),
        parameter<&Arguments::limit>(
            "Maximum matches to return, 1-500. Defaults to 50."));
}
// clang-format on

// read_attributes: the attribute groups the host holds for one view
// ("attributes.read").

namespace {

// Both identifiers are required. includeUserCustom can be omitted because its row declares true,
// so leaving it out still asks for the custom cards.
struct ReadAttributesArguments {
    std::string targetIdentifier;
    std::string objectIdentifier;
    bool includeUserCustom;
};
// Declaration order, matched by the three rows in readAttributes.
BOOST_DESCRIBE_STRUCT(ReadAttributesArguments, (), (targetIdentifier, objectIdentifier, includeUserCustom))

} // namespace

// clang-format off
ToolEntry readAttributes() {
    using Arguments = ReadAttributesArguments;
    // A single forwarded "attributes.read". The detailsCached and secureContent flags come from
    // the host and pass through untouched inside the AttributesReadResult record.
    return declareTool<forwardToHost<AttributesReadResult, "attributes.read", Arguments>>(
        {.exposedName = "read_attributes",
         .methodName = "readAttributes",
         .description =
             "Reads the cached attribute groups (and optionally the user-configured `tarnel_customDebugInfos` cards) for a single view.\n\n"
             "This call returns whatever the host has already fetched for the requested view; it does not trigger a fresh pull from the device. When the response's `detailsCached` flag is `false` the agent should ask the user to open the view in the Ombrix host inspector (selecting it triggers the in-host detail fetch) and then retry.\n\n"
             "String-valued attributes are scrubbed at the host boundary when the view is a secure-text field; the response's `secureContent` flag indicates that redaction has taken place so the agent can surface that to the user instead of silently swallowing the missing values.",
         .hints = readOnlyHints},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`."),
        parameter<&Arguments::objectIdentifier>(
            "Hex identifier of the view to inspect (as returned by `get_hierarchy`)."),
        parameter<&Arguments::includeUserCustom>(
            "Whether to also return the `tarnel_customDebugInfos` cards alongside the built-in attribute groups. Defaults to `true` because most agents want the union; pass `false` to limit the response to the TarnelServer-built-in cards.",
            true));
}
// clang-format on

// read_view_details: makes the host fetch the detail of up to a hundred views
// ("details.read", one of the host client's slow methods).

namespace {

// objectIdentifiers is a plain vector without a default, so it is required and is read as a string
// list. The 1-100 bound in its text is not checked here; the list goes to the host as sent.
struct ReadViewDetailsArguments {
    std::string targetIdentifier;
    std::vector<std::string> objectIdentifiers;
    bool includeUserCustom;
};
// Declaration order, matched by the rows in readViewDetails.
BOOST_DESCRIBE_STRUCT(ReadViewDetailsArguments, (), (targetIdentifier, objectIdentifiers, includeUserCustom))

} // namespace

// clang-format off
ToolEntry readViewDetails() {
    using Arguments = ReadViewDetailsArguments;
    // Forwarded as "details.read". Identifiers the host cannot resolve come back inside the
    // DetailsReadResult instead of failing the call, so the record is returned as the host built
    // it.
    return declareTool<forwardToHost<DetailsReadResult, "details.read", Arguments>>(
        {.exposedName = "read_view_details",
         .methodName = "readViewDetails",
         .description =
             "Pre-fetches per-view attribute detail for the supplied object identifiers. After this returns successfully, subsequent `read_attributes` and `modify_attribute` calls on the same identifiers are guaranteed to hit cached detail in the host -- no need to ask the human user to open each view in the Ombrix inspector window first.\n\n"
             "Use this whenever you discover a fresh oid via `get_hierarchy` and want to inspect or mutate its attributes. Calling this proactively is the recommended way to avoid the `modify.attributeNotFound` error path on the modification route.\n\n"
             "Limits: * At most 100 object identifiers per call. For larger batches, issue multiple calls (the host doesn't batch internally in this release). * Sends a detail request to the target app; the target's main thread is blocked while it builds attribute groups for each view. Avoid calls with more than ~50 identifiers when the target is animation-sensitive (frame-rate matters). * Identifiers that are missing from the current hierarchy, or that the target app cannot resolve at fetch time, collect into `failedIdentifiers` instead of aborting the call.",
         .hints = readOnlyHints},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`."),
        parameter<&Arguments::objectIdentifiers>(
            "1-100 hex object identifiers to fetch detail for. Order is preserved in the response when possible (subject to server-side reordering)."),
        parameter<&Arguments::includeUserCustom>(
            "When true (default), the result groups include `tarnel_customDebugInfos` cards alongside the built-in TarnelServer attribute groups. Symmetric with the same-named parameter on `read_attributes`.",
            true));
}
// clang-format on

// take_screenshot: a rendered view as an image ("screenshot.read"), checked
// before it is handed over: a secure-input view only when acknowledged, and
// only image data that is valid base64.

namespace {

// mode is a plain string whose row declares "group", so it is never absent: an omitted mode
// reaches the host as "group". acknowledgeSecureContent defaults to false, so a secure capture is
// refused unless the caller opts in.
struct TakeScreenshotArguments {
    std::string targetIdentifier;
    std::optional<std::string> objectIdentifier;
    std::string mode;
    std::optional<std::int64_t> maximumPixelDimension;
    bool acknowledgeSecureContent;
};
// Declaration order, matched by the five rows in takeScreenshot.
BOOST_DESCRIBE_STRUCT(TakeScreenshotArguments, (),
                      (targetIdentifier, objectIdentifier, mode, maximumPixelDimension, acknowledgeSecureContent))

boost::asio::awaitable<mcp::ToolResult> runTakeScreenshot(OmbrixServer& server, const mcp::RequestContext& context,
                                                          TakeScreenshotArguments arguments) {
    // The acknowledgement only governs the check below; the host never sees it.
    JsonObject parameters = bridgeParameters<&TakeScreenshotArguments::acknowledgeSecureContent>(arguments);
    // The parameters leave out the acknowledgement. The reply is decoded into ScreenshotResult,
    // whose containsSecureContent flag drives the refusal below.
    ScreenshotResult screenshot =
        co_await server.callHost<ScreenshotResult>(context, "screenshot.read", std::move(parameters));

    // Pixels cannot be redacted: a password field in the picture is simply shown.
    if (screenshot.containsSecureContent && !arguments.acknowledgeSecureContent) {
        // The secure check comes before any decoding, so an unacknowledged secure capture fails
        // even when its image data is valid. The message quotes the reply's mode and identifier,
        // e.g. "group screenshot of 0x600000abc123".
        throw HostClientError("The requested capture region contains a secure-input view (" + screenshot.mode +
                              " screenshot of " + screenshot.objectIdentifier +
                              "), and a screenshot cannot redact it \u2014 whatever is on screen ends up in the "
                              "image. Retry with acknowledgeSecureContent: true if the user wants the picture "
                              "anyway, or capture a specific child view that excludes the secure field.");
    }
    // decodedImageData yields no value when the host's image text is not valid base64. The
    // byteCount the host reported is then quoted in the error, e.g. "(2048 bytes reported)".
    std::optional<std::string> bytes = screenshot.decodedImageData();
    if (!bytes) {
        throw HostClientError("The host returned image data that is not valid base64 (" +
                              std::to_string(screenshot.byteCount) + " bytes reported).");
    }
    // The decoded bytes and the host's MIME type become the image result; a failed decode never
    // reaches this line.
    co_return mcp::ToolResult::image(*bytes, std::move(screenshot.mimeType));
}

} // namespace

// clang-format off
ToolEntry takeScreenshot() {
    using Arguments = TakeScreenshotArguments;
    // mode's default is a string literal, so the defaulted overload encodes "group" as the
    // declared default that tools/list shows and that calls omitting mode receive.
    return declareTool<runTakeScreenshot>(
        {.exposedName = "take_screenshot",
         .methodName = "takeScreenshot",
         .description =
             "Renders a view in an attached target app and returns it as a PNG image you can look at directly.\n\n"
             "Omit `objectIdentifier` to capture the key window -- that is the \"show me what the app looks like right now\" call, and it is what you usually want as a first step before reasoning about layout. Pass an `objectIdentifier` from `get_hierarchy` to capture one specific view.\n\n"
             "The image is always rendered fresh in the target app unless the host already holds one for that view (which happens when the human has that view selected in the Ombrix inspector). After a `modify_attribute` call, prefer re-capturing to confirm the change actually landed on screen -- the effective attribute value tells you what the layout system settled on, the screenshot tells you what the user sees.\n\n"
             "Cost note: images are downscaled to `maximumPixelDimension` on the longest side (1024 px by default) before they cross the wire. That is deliberate -- a full-resolution Retina capture is several megabytes and buys detail no agent uses. Raise it only when you genuinely need to read fine detail, and prefer capturing a single view over the whole window when you do.\n\n"
             "If the image comes back blank or nearly so, the view you picked is not where the drawing happens. This tool returns exactly what the target app is able to render for that specific view -- the same image the human sees in the Ombrix inspector when they select it -- and on macOS the upper container views (the window, its theme frame, a SwiftUI hosting view) frequently render empty while the real content lives further down. Walk into the subtree with `get_hierarchy` and capture a descendant instead; a scroll view's clip view is a good place to start. This is a property of the target app's rendering, not something this tool can work around.",
         .hints = readOnlyHints},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`."),
        parameter<&Arguments::objectIdentifier>(
            "Hex identifier of the view to capture (as returned by `get_hierarchy`). Omit to capture the key window."),
        parameter<&Arguments::mode>(
            "`\"group\"` (default) renders the view together with everything inside it -- this is what a user sees. `\"solo\"` renders the view with its subviews hidden, which isolates a container's own drawing (background, border, shadow). Not every view can be captured in `\"solo\"`; the host says so explicitly when that happens.",
            "group"),
        parameter<&Arguments::maximumPixelDimension>(
            "Longest-side cap in pixels, 16-4096. Defaults to 1024. Images smaller than the cap are returned unscaled."),
        parameter<&Arguments::acknowledgeSecureContent>(
            "Screenshots cannot be selectively redacted the way attribute strings can -- a captured password field is just pixels. When the capture region contains a secure-input view, this tool refuses and tells you so; pass `true` to take the picture anyway. Only do that when the user has asked for it knowing what is on screen.",
            false));
}
// clang-format on

// list_class_methods: the selectors a class or a view's class responds to
// ("selectors.list"). Both identifier and class name go out when both are
// given; the host picks.

namespace {

// Neither objectIdentifier nor className is required, so a call giving neither still passes the
// required-parameter check and is forwarded. includeArguments defaults to false. nameFilter and
// limit stay absent when omitted, so the 200 in limit's text is applied by the host.
struct ListClassMethodsArguments {
    std::string targetIdentifier;
    std::optional<std::string> objectIdentifier;
    std::optional<std::string> className;
    bool includeArguments;
    std::optional<std::string> nameFilter;
    std::optional<std::int64_t> limit;
};
// Declaration order, matched by the six rows in listClassMethods.
BOOST_DESCRIBE_STRUCT(ListClassMethodsArguments, (),
                      (targetIdentifier, objectIdentifier, className, includeArguments, nameFilter, limit))

} // namespace

// clang-format off
ToolEntry listClassMethods() {
    using Arguments = ListClassMethodsArguments;
    // Forwarded as "selectors.list" and answered with the SelectorListResult record; the ordering
    // and totalCount come from the host unchanged.
    return declareTool<forwardToHost<SelectorListResult, "selectors.list", Arguments>>(
        {.exposedName = "list_class_methods",
         .methodName = "listClassMethods",
         .description =
             "Lists the Objective-C methods a class in an attached target app responds to.\n\n"
             "Call this before `invoke_method` rather than guessing selector names. The list comes from the live class in the running app, so it includes private and category methods that no header documents -- which is most of what is interesting here.\n\n"
             "The target app walks the whole class chain up to `NSObject`, so an unfiltered query on a UIKit or AppKit view returns thousands of names. Pass a `nameFilter` -- that is the intended way to use this tool, not an escape hatch. `totalCount` always reports the full count so you can tell a complete answer from a truncated one.\n\n"
             "Ordering is by class, most-derived first, and is deliberately not alphabetized -- position is the only signal about where a method came from. A name near the front is declared or overridden by the class you asked about; one near the back is inherited from far up the chain. Measured on `NSClipView` (1554 zero-argument selectors): its own methods land in the first 4%, `NSObject`'s in the last 20%. Within a single class the order is arbitrary, so treat position as a coarse ranking, not a precise attribution.",
         .hints = readOnlyIdempotentHints},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`."),
        parameter<&Arguments::objectIdentifier>(
            "Hex identifier of a view (from `get_hierarchy` or `find_views`). Use this when you have a view in hand -- it resolves the class for you and reports the view's full class chain alongside the selectors."),
        parameter<&Arguments::className>(
            "Class name to query, when you do not have a specific view. Swift types need their module prefix (`MyApp.ContentView`). Ignored when `objectIdentifier` is also supplied."),
        parameter<&Arguments::includeArguments>(
            "Whether to include selectors that take arguments. Defaults to `false`, because `invoke_method` can only call zero-argument selectors in this release -- set it to `true` only to survey what a class can do.",
            false),
        parameter<&Arguments::nameFilter>(
            "Case-insensitive substring the selector name must contain, e.g. `\"color\"` or `\"setEnabled\"`."),
        parameter<&Arguments::limit>(
            "Maximum selectors to return, 1-2000. Defaults to 200."));
}
// clang-format on

// refresh_hierarchy: makes the host re-read the app's whole tree
// ("hierarchy.refresh", one of the host client's slow methods).

namespace {

// One required member, and the only argument "hierarchy.refresh" receives.
struct RefreshHierarchyArguments {
    std::string targetIdentifier;
};
// A single-member description, matched by the single row below.
BOOST_DESCRIBE_STRUCT(RefreshHierarchyArguments, (), (targetIdentifier))

} // namespace

// clang-format off
ToolEntry refreshHierarchy() {
    using Arguments = RefreshHierarchyArguments;
    // The hints are std::nullopt, so tools/list writes this tool with no hints at all: neither the
    // read-only nor the destructive set.
    return declareTool<forwardToHost<RefreshResult, "hierarchy.refresh", Arguments>>(
        {.exposedName = "refresh_hierarchy",
         .methodName = "refreshHierarchy",
         .description =
             "Re-fetches an attached target app's entire view hierarchy, the same operation as clicking reload in the Ombrix inspector.\n\n"
             "**Read this before using it.** Ombrix never observes the target app on its own: nothing polls it and nothing pushes \"the UI changed\". Everything the other tools return comes from the tree captured by the last fetch. So if the app navigated to another screen, presented a sheet, or a user tapped something, every other tool keeps describing the *old* screen -- confidently and wrongly -- until this tool runs.\n\n"
             "When to call it: * The app may have changed screens since you last looked. * You called `invoke_method` or `modify_attribute` and it may have restructured the view tree (not just changed a property). * A user says they did something in the app. * `find_views` returns nothing you expect to be there.\n\n"
             "When NOT to call it: * Right after `read_view_details`, `take_screenshot`, or `modify_attribute`. Those already write fresh per-view state back into the host's cache; refreshing adds a round-trip and buys nothing. * As a poll. There is no \"wait for the UI to change\" here -- a loop just costs round-trips and blocks the target app's main thread on each one.\n\n"
             "Costs and side effects: * One round-trip to the target app, whose main thread is occupied walking the whole view tree. `durationMilliseconds` reports what it actually cost. * **Object identifiers from before the refresh may stop resolving.** Re-locate views with `find_views` afterwards rather than reusing identifiers across a refresh. * Cached view details are discarded, so a later `read_attributes` may need to re-fetch. * The human's inspector window follows along: its tree is replaced, and expansion / selection state is preserved only on a best-effort basis.\n\n"
             "If the human is mid-reload or the inspector is still syncing view details, this fails with `refresh.alreadyInProgress` or `refresh.detailSyncInProgress` rather than fighting them. Both are worth retrying shortly.",
         .hints = std::nullopt},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`."));
}
// clang-format on

// capture_snapshot: refreshes first when asked, reads the whole tree and keeps
// it in the server's snapshot store; stores nothing when either host request
// fails.

namespace {

// refreshFirst defaults to true, so a call that omits it refreshes before reading. label is
// optional and goes only into the store.
struct CaptureSnapshotArguments {
    std::string targetIdentifier;
    std::optional<std::string> label;
    bool refreshFirst;
};
// Declaration order, matched by the rows in captureSnapshot.
BOOST_DESCRIBE_STRUCT(CaptureSnapshotArguments, (), (targetIdentifier, label, refreshFirst))

boost::asio::awaitable<mcp::ToolResult> runCaptureSnapshot(OmbrixServer& server, const mcp::RequestContext& context,
                                                           CaptureSnapshotArguments arguments) {
    // The refresh and the read name the target alone: the whole tree, without layout guides.
    using Arguments = CaptureSnapshotArguments;
    // Built once with label and refreshFirst left out, leaving only targetIdentifier. The same
    // object serves both host requests and is moved into neither.
    const JsonObject target = bridgeParameters<&Arguments::label, &Arguments::refreshFirst>(arguments);
    // With refreshFirst false, the stored tree is whatever the host already held from its last
    // fetch.
    if (arguments.refreshFirst) {
        // Only its success matters: it makes the host re-read the app's tree.
        (void)co_await server.callHost<RefreshResult>(context, "hierarchy.refresh", target);
    }
    // The read follows the refresh, so it returns the re-read tree. A throw from either callHost
    // ends the run before the store is touched.
    HierarchyReadResult read = co_await server.callHost<HierarchyReadResult>(context, "hierarchy.read", target);
    // Taken once the tree is in hand: the snapshot shows the app as of this moment.
    const auto capturedAt = std::chrono::system_clock::now();
    // The target, label and roots are moved into the store. The outcome carries the stored
    // snapshot and the identifiers of snapshots pushed out to make room.
    SnapshotStore::StoreOutcome outcome = server.snapshotStore().store(
        std::move(arguments.targetIdentifier), std::move(arguments.label), std::move(read.roots), capturedAt);
    // refreshFirst is still readable after the moves above, because only the strings and the roots
    // were moved. The record names the stored snapshot, whether a refresh ran, and what was
    // evicted.
    co_return mcp::ToolResult::record(SnapshotCaptureResult::capturing(*outcome.snapshot, arguments.refreshFirst,
                                                                       std::move(outcome.evictedIdentifiers)));
}

} // namespace

// clang-format off
ToolEntry captureSnapshot() {
    using Arguments = CaptureSnapshotArguments;
    // label has no default and so stays optional; refreshFirst's row declares true.
    return declareTool<runCaptureSnapshot>(
        {.exposedName = "capture_snapshot",
         .methodName = "captureSnapshot",
         .description =
             "Captures the target's whole view tree into this MCP server's memory so a later `diff_snapshots` can say what changed.\n\n"
             "The workflow this exists for: capture, let the app change (a user taps something, or you call `invoke_method`), capture again, then `diff_snapshots` the two. That answers \"what did that do to the UI?\" without reading two full trees into your context and comparing them by eye.\n\n"
             "By default this refreshes the hierarchy from the target app first, and that default matters. Ombrix never observes the app on its own -- everything it holds comes from the last fetch -- so capturing without refreshing can record a tree that predates whatever you are trying to measure. Two such captures come back identical and the diff reports \"nothing changed\", which is a false statement about the app rather than a missing one.\n\n"
             "Pass `refreshFirst: false` only when you know the host's tree is already current -- typically for the *first* capture taken right after your own `refresh_hierarchy`.\n\n"
             "Cost and limits: * A refresh occupies the target app's main thread while it walks the whole tree, exactly as `refresh_hierarchy` does, and carries the same side effects (cached details discarded, the human's inspector window reloads). * Snapshots live only in this process and disappear when the MCP server exits. At most 10 are kept; capturing past that evicts the oldest and says so in `evictedSnapshotIdentifiers`. * Always the whole tree. To compare just one subtree, capture normally and narrow at compare time with `diff_snapshots`' `scopeObjectIdentifier`.",
         .hints = std::nullopt},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`."),
        parameter<&Arguments::label>(
            "Optional note for your own benefit, e.g. `\"before tapping Settings\"`. Shown by `list_snapshots`; nothing depends on it."),
        parameter<&Arguments::refreshFirst>(
            "Whether to re-fetch the tree from the app before capturing. Defaults to `true`. See above before turning it off.",
            true));
}
// clang-format on

// list_snapshots: the stored snapshots, oldest first, of one target or all.

namespace {

// Optional without a default: when it is omitted, the store is asked for every target's snapshots.
struct ListSnapshotsArguments {
    std::optional<std::string> targetIdentifier;
};
// A single described member, matched by the one row in listSnapshots.
BOOST_DESCRIBE_STRUCT(ListSnapshotsArguments, (), (targetIdentifier))

boost::asio::awaitable<mcp::ToolResult> runListSnapshots(OmbrixServer& server, const mcp::RequestContext&,
                                                         ListSnapshotsArguments arguments) {
    // One descriptor per stored snapshot, in the order allSnapshots yields them. An empty store
    // gives an empty list, which is a normal answer.
    std::vector<SnapshotDescriptor> descriptors;
    // The optional filter is passed to allSnapshots as it is, and each element is dereferenced to
    // reach its stored snapshot.
    for (const auto& snapshot : server.snapshotStore().allSnapshots(arguments.targetIdentifier)) {
        descriptors.push_back(SnapshotDescriptor::describing(*snapshot));
    }
    // The list holds descriptors rather than snapshots, so it never carries a tree; it is JSON
    // text without structured content.
    co_return mcp::ToolResult::list(descriptors);
}

} // namespace

// clang-format off
ToolEntry listSnapshots() {
    using Arguments = ListSnapshotsArguments;
    return declareTool<runListSnapshots>(
        {.exposedName = "list_snapshots",
         .methodName = "listSnapshots",
         .description =
             "Lists the snapshots captured in this session, oldest first.\n\n"
             "Snapshots are per-process: they are gone when the MCP server exits, and the oldest is evicted once 10 are held. An empty list after a restart is expected, not an error.",
         .hints = readOnlyIdempotentHints},
        parameter<&Arguments::targetIdentifier>(
            "Optional filter. Omit to list every target's."));
}
// clang-format on

// drop_snapshot: one snapshot by identifier (whatever its target), else every
// snapshot of the target, else every snapshot. An identifier the store does
// not hold fails with "snapshot.notFound" and drops nothing.

namespace {

// Both members are optional without defaults, so every combination passes the required check;
// which branch runs depends only on snapshotIdentifier.
struct DropSnapshotArguments {
    std::optional<std::string> snapshotIdentifier;
    std::optional<std::string> targetIdentifier;
};
BOOST_DESCRIBE_STRUCT(DropSnapshotArguments, (), (snapshotIdentifier, targetIdentifier))

boost::asio::awaitable<mcp::ToolResult> runDropSnapshot(OmbrixServer& server, const mcp::RequestContext&,
                                                        DropSnapshotArguments arguments) {
    // Not const, because drop and dropAll change the store.
    SnapshotStore& store = server.snapshotStore();
    SnapshotDropResult result;
    // A given snapshotIdentifier wins. targetIdentifier is then ignored even when sent, so a
    // snapshot belonging to another target is still dropped.
    if (arguments.snapshotIdentifier) {
        // Looked up first, so an unknown identifier fails with the held ones named.
        (void)store.snapshot(*arguments.snapshotIdentifier);
        // drop reports whether it removed something, and only then is the identifier listed as
        // dropped.
        if (store.drop(*arguments.snapshotIdentifier)) {
            result.droppedSnapshotIdentifiers.push_back(*arguments.snapshotIdentifier);
        }
    } else {
        // The optional target is passed as it is: present drops that target's snapshots, absent
        // drops all of them. The returned identifiers become the dropped list.
        result.droppedSnapshotIdentifiers = store.dropAll(arguments.targetIdentifier);
    }
    // Read after the drop, and over every target rather than only the filtered one, so the list
    // shows the whole store as it now stands.
    for (const auto& snapshot : store.allSnapshots()) {
        result.remainingSnapshotIdentifiers.push_back(snapshot->identifier());
    }
    // Both lists go back in one record, which carries structured content where the protocol
    // version allows it.
    co_return mcp::ToolResult::record(result);
}

} // namespace

// clang-format off
ToolEntry dropSnapshot() {
    using Arguments = DropSnapshotArguments;
    return declareTool<runDropSnapshot>(
        {.exposedName = "drop_snapshot",
         .methodName = "dropSnapshot",
         .description =
             "Discards captured snapshots to free memory.\n\n"
             "Rarely needed -- the store evicts on its own -- but a full tree of a large app is not small, and a long session that captures repeatedly can hold several of them. Discarding affects only this server's memory; nothing about the target app or the host changes.",
         .hints = std::nullopt},
        parameter<&Arguments::snapshotIdentifier>(
            "The snapshot to drop, from `list_snapshots`. Omit to drop several at once, in which case `targetIdentifier` decides how many."),
        parameter<&Arguments::targetIdentifier>(
            "Used only when `snapshotIdentifier` is omitted: drops every snapshot of that target, or every snapshot at all when both parameters are omitted."));
}
// clang-format on

// diff_snapshots: compares two stored snapshots with the server's defaults.
// Both look-ups come before any check of the options: a missing snapshot is
// the first thing to report.

namespace {

// The server's diff defaults; the alpha tolerance has no tool parameter.
constexpr double defaultFrameTolerance = 0.5;
// Passed into every comparison; no argument can change it.
constexpr double alphaTolerance = 0.001;

// Copies every name in HierarchyDiffField::all, so omitting `fields` compares all categories, the
// same as listing each one.
std::vector<std::string> allFieldNames() { return {HierarchyDiffField::all.begin(), HierarchyDiffField::all.end()}; }

// Both snapshot identifiers are required. The rest are optional with no declared defaults;
// runDiffSnapshots supplies their defaults itself, so tools/list shows a default for none of them.
struct DiffSnapshotsArguments {
    std::string baseSnapshotIdentifier;
    std::string headSnapshotIdentifier;
    std::optional<std::string> scopeObjectIdentifier;
    std::optional<std::vector<std::string>> fields;
    std::optional<double> frameTolerance;
    std::optional<std::int64_t> limitPerCategory;
};
// Declaration order, matched by the six rows in diffSnapshots.
BOOST_DESCRIBE_STRUCT(DiffSnapshotsArguments, (),
                      (baseSnapshotIdentifier, headSnapshotIdentifier, scopeObjectIdentifier, fields, frameTolerance,
                       limitPerCategory))

boost::asio::awaitable<mcp::ToolResult> runDiffSnapshots(OmbrixServer& server, const mcp::RequestContext&,
                                                         DiffSnapshotsArguments arguments) {
    // Read-only access: a diff neither stores nor drops a snapshot.
    const SnapshotStore& store = server.snapshotStore();
    // The base is looked up before the head, so when both identifiers are unknown, the base's
    // failure is the one reported.
    const auto base = store.snapshot(arguments.baseSnapshotIdentifier);
    // The head is looked up second; the options are built only after both look-ups return.
    const auto head = store.snapshot(arguments.headSnapshotIdentifier);
    // Absent values take the server defaults: no frameTolerance gives 0.5, no limitPerCategory
    // gives HierarchyDiffOptions' default, and no fields gives every field name. A frameTolerance
    // of 0 that is sent stays 0, because value_or replaces only absence.
    const HierarchyDiffOptions options{
        .scopeObjectIdentifier = std::move(arguments.scopeObjectIdentifier),
        .fields = arguments.fields ? std::move(*arguments.fields) : allFieldNames(),
        .frameTolerance = arguments.frameTolerance.value_or(defaultFrameTolerance),
        .alphaTolerance = alphaTolerance,
        .limitPerCategory = arguments.limitPerCategory.value_or(HierarchyDiffOptions::defaultLimitPerCategory),
    };
    // Any check of the options happens inside HierarchyDiff::compare, after both look-ups; the
    // diff goes back as a record.
    co_return mcp::ToolResult::record(HierarchyDiff::compare(*base, *head, options));
}

} // namespace

// clang-format off
ToolEntry diffSnapshots() {
    using Arguments = DiffSnapshotsArguments;
    // None of the optional rows declares a default; their defaults are applied in
    // runDiffSnapshots.
    return declareTool<runDiffSnapshots>(
        {.exposedName = "diff_snapshots",
         .methodName = "diffSnapshots",
         .description =
             "Compares two captured snapshots of the same target and reports what moved: views added, removed, rebuilt, reparented, resized, or shown / hidden.\n\n"
             "Views are matched by object identifier, which the target app's embedded server assigns once per object and never reuses. So a view present in both captures is genuinely the same object, and one present in only a single capture is genuinely a different object.\n\n"
             "**What that does and does not prove.** \"Different object\" is not the same claim as \"different interface\", in both directions: * A scrolling table recycles its cells, so the same objects come back with new frames. That shows up under `changed`, not as churn -- correct, but it means an empty `added` / `removed` does not mean the screen is the same one. * A screen rebuilt from scratch produces all-new objects even when it looks identical. `replaced` softens this: a new object in the same structural slot as a vanished one is reported as one rebuild rather than an unrelated removal plus addition.\n\n"
             "Reading the result: * `added` / `removed` list only the top of each new or vanished subtree; `subtreeNodeCount` says how much travelled with it. * `changed` covers surviving objects, one entry per object with a list of the fields that differ and both readings. * Every category reports its total before truncation, so a truncated answer says how much it is withholding. Narrow with `scopeObjectIdentifier` or `fields` rather than raising the limit. * `hasAnyChange: false` means nothing moved *between these two captures*. If either was captured with `refreshFirst: false`, it may just mean the host's tree was never re-read.",
         .hints = readOnlyIdempotentHints},
        parameter<&Arguments::baseSnapshotIdentifier>(
            "The earlier snapshot, from `capture_snapshot` or `list_snapshots`."),
        parameter<&Arguments::headSnapshotIdentifier>(
            "The later snapshot. Both must come from the same target."),
        parameter<&Arguments::scopeObjectIdentifier>(
            "Optional hex identifier limiting the comparison to one subtree. Must be present in both snapshots; scoping to a view that exists in only one of them is an error, because \"it is gone\" and \"nothing in it changed\" are opposite answers."),
        parameter<&Arguments::fields>(
            "Which classes of change to report. Omit for all. Valid values: `structure` (added / removed / rebuilt / reparented / reordered), `frames` (position and size), `visibility` (`isHidden` and `alpha`). An unrecognized name is an error rather than being ignored -- silently dropping it would hide a whole category of change."),
        parameter<&Arguments::frameTolerance>(
            "Points below which a frame difference counts as noise. Defaults to `0.5`. Layout settles at sub-pixel offsets nobody can see; reporting them buries what matters."),
        parameter<&Arguments::limitPerCategory>(
            "Maximum entries per category, 1-1000. Defaults to 100."));
}
// clang-format on

// invoke_method: the host calls a zero-argument selector on a view
// ("invoke.method"); the selector is sent as given.

namespace {

// Three required strings. The selector text is forwarded unchanged, and which selectors are
// accepted is for the host to decide.
struct InvokeMethodArguments {
    std::string targetIdentifier;
    std::string objectIdentifier;
    std::string selector;
};
// Declaration order, matched by the three rows in invokeMethod.
BOOST_DESCRIBE_STRUCT(InvokeMethodArguments, (), (targetIdentifier, objectIdentifier, selector))

} // namespace

// clang-format off
ToolEntry invokeMethod() {
    using Arguments = InvokeMethodArguments;
    // Listed with destructiveHints. The call is a single forwarded "invoke.method", answered with
    // the InvocationResult record.
    return declareTool<forwardToHost<InvocationResult, "invoke.method", Arguments>>(
        {.exposedName = "invoke_method",
         .methodName = "invokeMethod",
         .description =
             "Invokes a zero-argument Objective-C selector on a view in an attached target app and returns the method's `description` along with -- when the return value is an `NSObject` -- structural metadata for that object.\n\n"
             "**Destructive.** This tool can mutate the target app's state. Treat it like an Xcode debugger `expr` expression: prefer pure read-only selectors (`description`, `isHidden`, `intrinsicContentSize`) unless you have a specific reason to call a mutator.\n\n"
             "Limitations: * Only zero-argument selectors are supported in this release. Selectors containing `:` (e.g. `setText:`) or `.` (KVC dotted access) are rejected at the host boundary with the `invoke.unsupportedSelector` error code. Multi-argument invocation is on the long-term roadmap and will require a new server-side RPC. * `returnObject.objectIdentifier` is a NEW server-registered identifier. It is NOT guaranteed to appear in subsequent `get_hierarchy` responses -- the hierarchy only walks the view tree. Use the identifier as a handle for a follow-up `invoke_method` call on the same returned object. * When the receiver view is detected as carrying secure user content (currently `NSSecureTextField`), `description` is redacted to `null` and `secureContent: true` is set, mirroring `read_attributes` redaction.",
         .hints = destructiveHints},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`."),
        parameter<&Arguments::objectIdentifier>(
            "Hex identifier of the receiver view (as returned by `get_hierarchy`)."),
        parameter<&Arguments::selector>(
            "Zero-argument selector name, e.g. `description`, `isHidden`, `intrinsicContentSize`."));
}
// clang-format on

// modify_attribute: the host writes one attribute of a view
// ("attribute.modify"). The value goes out as a plain object written afresh
// from the record: "data" exactly as received, and only when present.

namespace {

// All four members are required. value is read as the attributeValueInput value type, which
// listedType advertises in tools/list under the schema type "string".
struct ModifyAttributeArguments {
    std::string targetIdentifier;
    std::string objectIdentifier;
    std::string attributeIdentifier;
    // Read into the AttributeValueInput record; its `kind` and `data` are judged by the host, not
    // here.
    AttributeValueInput value;
};
// Declaration order, matched by the four rows in modifyAttribute.
BOOST_DESCRIBE_STRUCT(ModifyAttributeArguments, (), (targetIdentifier, objectIdentifier, attributeIdentifier, value))

} // namespace

// clang-format off
ToolEntry modifyAttribute() {
    using Arguments = ModifyAttributeArguments;
    // Forwarded as "attribute.modify", answered with the ModificationResult record, and listed
    // with destructiveHints.
    return declareTool<forwardToHost<ModificationResult, "attribute.modify", Arguments>>(
        {.exposedName = "modify_attribute",
         .methodName = "modifyAttribute",
         .description =
             "Mutates a single inspected attribute on a view in an attached target app via the host's built-in attribute-modification path and returns the post-layout effective value alongside the value the agent requested.\n\n"
             "**Destructive.** This call mutates the target app's state. Some attributes (frame, hidden, alpha, color, text) cause user-visible changes immediately; some (auto-layout-managed frames) get overridden by the next layout pass. The response always carries `effectiveAttribute` and `effectiveMatchesRequested` so the agent can disambiguate \"the request was honored\" from \"the request was reshaped by the layout system\".\n\n"
             "Read-only attributes (no registered setter) are rejected at the host boundary with `modify.readOnly`; before retrying, the agent should consult the read side (`read_attributes`) to confirm the attribute is settable.\n\n"
             "Wire `value` shape: `{ kind: \"<discriminator>\", data: <JSON payload> }` where `kind` matches the read-side `Attribute.kind` value: * `integer`   -- data: `Int` (char / int / short / long / longLong / unsigned*) * `double`    -- data: `Double` (float / double) * `bool`      -- data: `Bool` * `string`    -- data: `String` (free-form NSString attributes) * `selector`  -- data: `String` selector name (e.g. `\"description\"`) * `class`     -- data: `String` class name (e.g. `\"UIButton\"`) * `enum`      -- data: `Int` raw enum value (`enumInt` / `enumLong`) or `String` case name (`enumString`) * `point`     -- data: `{ x: Double, y: Double }` * `vector`    -- data: `{ dx: Double, dy: Double }` * `size`      -- data: `{ width: Double, height: Double }` * `rect`      -- data: `{ x: Double, y: Double, width: Double, height: Double }` * `transform` -- data: `{ a, b, c, d, tx, ty: Double }` * `edgeInsets`-- data: `{ top, left, bottom, right: Double }` * `offset`    -- data: `{ horizontal, vertical: Double }` * `color`     -- data: `{ red, green, blue, alpha: Double }` (0.0-1.0)\n\n"
             "The `shadow`, `json`, and `custom` kinds from the read side are NOT supported for writes in this release (the host returns `modify.unsupportedKind`).\n\n"
             "Important caveats: * **Subtree changes are NOT in the response.** A modification that triggers a layout pass may resize / re-position child views; the host's modification response only carries the modified view's own detail. If you need the new subtree state, follow up with `get_hierarchy(targetIdentifier:, rootObjectIdentifier:)`. * **`effectiveMatchesRequested` is strict equality.** Float round-off, autolayout pixel-rounding, or `nil`-vs-empty differences will surface as `false`. That's an intentional signal -- surface it to the user instead of papering over it. * **`secureContent: true`** redacts `effectiveAttribute.value` and forces `effectiveMatchesRequested = false`; the host can't confirm equality without surfacing the secret value.",
         .hints = destructiveHints},
        parameter<&Arguments::targetIdentifier>(
            "Identifier returned by `list_targets`."),
        parameter<&Arguments::objectIdentifier>(
            "Hex identifier of the view to mutate."),
        parameter<&Arguments::attributeIdentifier>(
            "`TarnelAttr_*` string identifying the attribute (e.g. `\"BasicViewClass_BackgroundColor\"`)."),
        parameter<&Arguments::value>(
            "The wire value to apply. Its `kind` must match the attribute's declared kind from `read_attributes`."));
}
// clang-format on

} // namespace ombrix::tools
