// Identifiers and names are compared as Unicode text: two spellings of the same
// characters (precomposed or combining) are one text. Real identifiers are ASCII,
// so every helper here answers ASCII input without normalising anything.
// Equality is `canonicallyEquivalent` of the JSON value's unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// Whether every byte of `text` is below 0x80.
[[nodiscard]] bool isAsciiText(std::string_view text);

/// `text` in Unicode canonical composed form (NFC). Text that is not valid UTF-8
/// has no such form and is returned unchanged.
[[nodiscard]] std::string canonicalComposedForm(std::string_view text);

/// `text` in canonical composed form, or nothing when it is not valid UTF-8.
[[nodiscard]] std::optional<std::string> canonicalComposedFormIfValid(std::string_view text);

/// Sorts ascending by the Unicode scalar values of the canonical composed forms
/// (UTF-8 byte order is scalar-value order, so this compares the NFC bytes);
/// canonically equal texts keep their order.
void sortCanonically(std::vector<std::string>& texts);

} // namespace ombrix
