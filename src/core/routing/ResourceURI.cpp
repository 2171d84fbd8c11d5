/*
 * Builds a target's hierarchy URI by joining a fixed prefix, the identifier unchanged, and a fixed
 * suffix.
 */
#include "core/routing/ResourceURI.h"

namespace ombrix::ResourceURI {

std::string hierarchy(std::string_view targetIdentifier) {
    constexpr std::string_view prefix = "ombrix://targets/";
    constexpr std::string_view suffix = "/hierarchy";
    std::string uri;
    // One reservation covers the whole result, so none of the three appends reallocates.
    uri.reserve(prefix.size() + targetIdentifier.size() + suffix.size());
    uri.append(prefix).append(targetIdentifier).append(suffix);
    return uri;
}

} // namespace ombrix::ResourceURI
