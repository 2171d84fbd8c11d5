/*
 * Defines the constants declared in ResourceTexts.h. The resource table, the resource list and the
 * per-target entries read them as they are.
 */
#include "server/ResourceTexts.h"

#include "core/routing/ResourceURI.h"

// One paragraph per line; "\n\n" ends every paragraph but the last.
// clang-format off

namespace ombrix::resourceTexts {

const std::string_view jsonMimeType = "application/json";
const std::string_view fallbackMimeType = "text/plain";

// Spelled once, where the event routing builds the URIs clients subscribe to.
const std::string_view targetsURI = ResourceURI::targets;
const std::string_view targetsName = "Attached targets";
const std::string_view targetsDescription =
    "Every app currently attached to the Ombrix inspector, in the same shape `list_targets` returns.\n\n"
    "Subscribe to this to hear about targets appearing, going away, or losing their connection.";

// The variable name must match the HierarchyArguments field. readResource passes matched variables
// on as arguments by name, and the parameter row is built from that field.
const std::string_view hierarchyURITemplate = "ombrix://targets/{targetIdentifier}/hierarchy";
const std::string_view hierarchyName = "Target view hierarchy";
const std::string_view hierarchyDescription =
    "One attached target's root view nodes, one level deep -- the same thing `get_hierarchy` returns with `depth: 1`.\n\n"
    "Subscribing tells you when the host re-fetched this target's view tree, which is the only moment its contents can change.\n\n"
    "It does NOT tell you when the app's own UI changes. Ombrix never watches the target app: nothing polls it, and the target pushes no \"the UI changed\" message. The host learns the interface moved only when someone asks it to look. So a screen change a person makes in the app produces no notification here, and neither does an animation finishing or a navigation. If you need to know the current state, call `refresh_hierarchy`; if you want to hear about it afterwards, that call is what this notification reports.";

// Has a leading space, so an application name "Maps" gives "Maps hierarchy".
const std::string_view concreteHierarchyNameSuffix = " hierarchy";
const std::string_view concreteHierarchyDescriptionPrefix = "Root view nodes of ";
// Completes the description "Root view nodes of " + display name. An identifier is used when the
// target has no application name.
const std::string_view concreteHierarchyDescriptionSuffix =
    ". Updated when the host re-fetches this target's view tree, not when the app's own UI changes -- Ombrix only looks when asked.";

} // namespace ombrix::resourceTexts

// clang-format on
