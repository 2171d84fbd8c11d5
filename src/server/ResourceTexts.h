// The fixed texts of the server's two MCP resources (the attached targets and a target's view
// hierarchy) and of the per-target entries of the resource list. Clients show and match these
// texts as they are, so they are kept together, each as one constant.
#pragma once

#include <string_view>

namespace ombrix::resourceTexts {

/// MIME type of both resources and of every content item a read returns.
extern const std::string_view jsonMimeType;
/// MIME type of a content item when the resource declares none.
extern const std::string_view fallbackMimeType;

// The attached-targets resource.

/// Its URI; the resource takes no parameters.
extern const std::string_view targetsURI;
extern const std::string_view targetsName;
extern const std::string_view targetsDescription;

// The per-target view-hierarchy resource.

/// Its URI template; the variable is the resource's one parameter.
extern const std::string_view hierarchyURITemplate;
extern const std::string_view hierarchyName;
extern const std::string_view hierarchyDescription;

// The concrete hierarchy resource listed for each attached target, where the display name is the
// target's application name when present, else its identifier:
//   name:        <display name> + concreteHierarchyNameSuffix
//   description: concreteHierarchyDescriptionPrefix + <display name> + concreteHierarchyDescriptionSuffix

extern const std::string_view concreteHierarchyNameSuffix;
extern const std::string_view concreteHierarchyDescriptionPrefix;
extern const std::string_view concreteHierarchyDescriptionSuffix;

} // namespace ombrix::resourceTexts
