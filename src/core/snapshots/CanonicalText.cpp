/*
 * Normalises text to Unicode NFC through utf8proc, with a fast path that returns ASCII input as it
 * is, since ASCII is already in composed form; sortCanonically uses the same shortcut and
 * otherwise sorts by precomputed NFC keys.
 */
#include "core/snapshots/CanonicalText.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace ombrix {

bool isAsciiText(std::string_view text) {
    // The cast to unsigned char keeps bytes 0x80 and above from reading as negative, which would
    // wrongly pass the test where char is signed.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string canonicalComposedForm(std::string_view text) {
    std::optional<std::string> canonical = canonicalComposedFormIfValid(text);
    // Invalid UTF-8 falls back to the input bytes, so this form never fails.
    return canonical ? std::move(*canonical) : std::string(text);
}

std::optional<std::string> canonicalComposedFormIfValid(std::string_view text) {
    if (isAsciiText(text)) {
        return std::string(text);
    }
    utf8proc_uint8_t* mapped = nullptr;
    // utf8proc_map with an explicit length keeps embedded NUL characters.
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &mapped, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // A negative length is a utf8proc error code, as for invalid UTF-8.
    if (length < 0) {
        return std::nullopt;
    }
    // The buffer comes from utf8proc's allocation, so it is released with free after being copied
    // into the result string.
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(mapped, &std::free);
    return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

void sortCanonically(std::vector<std::string>& texts) {
    if (std::all_of(texts.begin(), texts.end(), [](const std::string& text) { return isAsciiText(text); })) {
        std::sort(texts.begin(), texts.end());
        return;
    }
    // Normalise each text once, not once per comparison.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(texts.size());
    for (std::string& text : texts) {
        // The key is computed before emplace_back moves the text into the pair, so the key is
        // built from the original text.
        keyed.emplace_back(canonicalComposedForm(text), std::move(text));
    }
    // Stable, so texts with equal NFC keys, such as precomposed and combining spellings of one
    // letter, keep their input order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = std::move(keyed[i].second);
    }
}

} // namespace ombrix
