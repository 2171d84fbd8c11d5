// The two spellings of the server's resource URIs. Clients subscribe to the
// exact text, so the resource listing and the event routing must build them
// the same way: both go through here.
#pragma once

#include <string>
#include <string_view>

namespace ombrix::ResourceURI {

/// The attached-targets resource.
inline constexpr std::string_view targets = "ombrix://targets";

/// One target's view-hierarchy resource: "ombrix://targets/<targetIdentifier>/hierarchy".
/// The identifier is copied as it is: no percent-encoding, no validation, no
/// trimming, so an empty identifier gives "ombrix://targets//hierarchy".
std::string hierarchy(std::string_view targetIdentifier);

} // namespace ombrix::ResourceURI
