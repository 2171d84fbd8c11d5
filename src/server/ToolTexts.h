// The texts an agent reads to choose a tool and call it: every tool's description and every
// parameter's description, sent to the client character for character. They live apart from the
// catalog so that the long texts can be reviewed on their own, one paragraph per line.
#pragma once

#include <string_view>

namespace ombrix {

// Tool descriptions, in catalog order. Each is its paragraphs joined by two line feeds, with no
// line feed at either end; the inline Markdown-like markup is sent unchanged.

/// Description of `ping_host`.
extern const std::string_view pingHostDescription;
/// Description of `list_targets`.
extern const std::string_view listTargetsDescription;
/// Description of `get_hierarchy`.
extern const std::string_view getHierarchyDescription;
/// Description of `find_views`.
extern const std::string_view findViewsDescription;
/// Description of `read_attributes`.
extern const std::string_view readAttributesDescription;
/// Description of `read_view_details`.
extern const std::string_view readViewDetailsDescription;
/// Description of `take_screenshot`.
extern const std::string_view takeScreenshotDescription;
/// Description of `list_class_methods`.
extern const std::string_view listClassMethodsDescription;
/// Description of `refresh_hierarchy`.
extern const std::string_view refreshHierarchyDescription;
/// Description of `capture_snapshot`.
extern const std::string_view captureSnapshotDescription;
/// Description of `list_snapshots`.
extern const std::string_view listSnapshotsDescription;
/// Description of `drop_snapshot`.
extern const std::string_view dropSnapshotDescription;
/// Description of `diff_snapshots`.
extern const std::string_view diffSnapshotsDescription;
/// Description of `invoke_method`.
extern const std::string_view invokeMethodDescription;
/// Description of `modify_attribute`.
extern const std::string_view modifyAttributeDescription;

// Parameter descriptions, one namespace per tool (named after the tool's method), one constant per
// parameter (named after the parameter), in the tool's parameter order. `pingHost` and `listTargets`
// take no parameters.

namespace parameterTexts::getHierarchy {
extern const std::string_view targetIdentifier;
extern const std::string_view rootObjectIdentifier;
extern const std::string_view depth;
extern const std::string_view includeLayoutGuides;
} // namespace parameterTexts::getHierarchy

namespace parameterTexts::findViews {
extern const std::string_view targetIdentifier;
extern const std::string_view query;
extern const std::string_view matchFields;
extern const std::string_view rootObjectIdentifier;
extern const std::string_view includeHidden;
extern const std::string_view limit;
} // namespace parameterTexts::findViews

namespace parameterTexts::readAttributes {
extern const std::string_view targetIdentifier;
extern const std::string_view objectIdentifier;
extern const std::string_view includeUserCustom;
} // namespace parameterTexts::readAttributes

namespace parameterTexts::readViewDetails {
extern const std::string_view targetIdentifier;
extern const std::string_view objectIdentifiers;
extern const std::string_view includeUserCustom;
} // namespace parameterTexts::readViewDetails

namespace parameterTexts::takeScreenshot {
extern const std::string_view targetIdentifier;
extern const std::string_view objectIdentifier;
extern const std::string_view mode;
extern const std::string_view maximumPixelDimension;
extern const std::string_view acknowledgeSecureContent;
} // namespace parameterTexts::takeScreenshot

namespace parameterTexts::listClassMethods {
extern const std::string_view targetIdentifier;
extern const std::string_view objectIdentifier;
extern const std::string_view className;
extern const std::string_view includeArguments;
extern const std::string_view nameFilter;
extern const std::string_view limit;
} // namespace parameterTexts::listClassMethods

namespace parameterTexts::refreshHierarchy {
extern const std::string_view targetIdentifier;
} // namespace parameterTexts::refreshHierarchy

namespace parameterTexts::captureSnapshot {
extern const std::string_view targetIdentifier;
extern const std::string_view label;
extern const std::string_view refreshFirst;
} // namespace parameterTexts::captureSnapshot

namespace parameterTexts::listSnapshots {
extern const std::string_view targetIdentifier;
} // namespace parameterTexts::listSnapshots

namespace parameterTexts::dropSnapshot {
extern const std::string_view snapshotIdentifier;
extern const std::string_view targetIdentifier;
} // namespace parameterTexts::dropSnapshot

namespace parameterTexts::diffSnapshots {
extern const std::string_view baseSnapshotIdentifier;
extern const std::string_view headSnapshotIdentifier;
extern const std::string_view scopeObjectIdentifier;
extern const std::string_view fields;
extern const std::string_view frameTolerance;
extern const std::string_view limitPerCategory;
} // namespace parameterTexts::diffSnapshots

namespace parameterTexts::invokeMethod {
extern const std::string_view targetIdentifier;
extern const std::string_view objectIdentifier;
extern const std::string_view selector;
} // namespace parameterTexts::invokeMethod

namespace parameterTexts::modifyAttribute {
extern const std::string_view targetIdentifier;
extern const std::string_view objectIdentifier;
extern const std::string_view attributeIdentifier;
extern const std::string_view value;
} // namespace parameterTexts::modifyAttribute

} // namespace ombrix
