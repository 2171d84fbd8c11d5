/*
 * Converts between bytes and Base64 text that uses the "+" and "/" alphabet with "=" padding.
 * Decoding ORs together four compile-time lookup tables, one for each character position in a
 * group of four, which yields the group's 24 bits at once. A single bit test then rejects any
 * character outside the alphabet, "=" included. Encoding packs three bytes into a group and
 * indexes the alphabet with each six-bit slice.
 */
#include "core/models/Base64.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ombrix {
namespace {

// A character's six bits, already shifted to their place in a group of four
// characters; anything outside the alphabet sets bit 24, which no valid group
// can reach, so one test per group catches every bad character.
constexpr std::uint32_t invalidCharacter = 1U << 24U;

// For a shift of 18, for example, 'B' (value 1) maps to 1 << 18, and every byte outside the
// alphabet keeps the invalid marker.
constexpr std::array<std::uint32_t, 256> sextetTable(unsigned shift) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t& entry : table) entry = invalidCharacter;
    for (std::uint32_t value = 0; value < alphabet.size(); ++value)
        table[static_cast<unsigned char>(alphabet[value])] = value << shift;
    return table;
}

constexpr auto first = sextetTable(18);
constexpr auto second = sextetTable(12);
constexpr auto third = sextetTable(6);
constexpr auto fourth = sextetTable(0);

char byteAt(std::uint32_t group, unsigned shift) { return static_cast<char>((group >> shift) & 0xFFU); }

} // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
    // Text whose length is not a multiple of four is rejected before any character is read. Empty
    // text decodes to no bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return std::string();

    // Only the last two characters decide the padding: "xy==" gives 2 and "xyz=" gives 1. A "="
    // anywhere else hits the invalid marker in the tables.
    const std::size_t padding = text.back() != '=' ? 0 : (text[text.size() - 2] == '=' ? 2 : 1);
    const std::size_t groups = text.size() / 4;
    // For "TWFuTQ==", two groups with two padding characters give 2 * 3 - 2 = 4 bytes.
    std::string bytes(groups * 3 - padding, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    char* out = bytes.data();

    // A padded final group is left to the branches below, so the loop decodes only unpadded
    // groups.
    const std::size_t fullGroups = padding == 0 ? groups : groups - 1;
    for (std::size_t group = 0; group < fullGroups; ++group, in += 4, out += 3) {
        const std::uint32_t value = first[in[0]] | second[in[1]] | third[in[2]] | fourth[in[3]];
        if ((value & invalidCharacter) != 0) return std::nullopt;
        out[0] = byteAt(value, 16);
        out[1] = byteAt(value, 8);
        out[2] = byteAt(value, 0);
    }
    if (padding == 1) { // "xyz="
        const std::uint32_t value = first[in[0]] | second[in[1]] | third[in[2]];
        if ((value & invalidCharacter) != 0) return std::nullopt;
        out[0] = byteAt(value, 16);
        out[1] = byteAt(value, 8);
    } else if (padding == 2) { // "xy=="
        const std::uint32_t value = first[in[0]] | second[in[1]];
        if ((value & invalidCharacter) != 0) return std::nullopt;
        out[0] = byteAt(value, 16);
    }
    return bytes;
}

std::string encodeBase64(std::string_view bytes) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // The reserve rounds up to whole groups: 4 bytes take (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t remaining = bytes.size();
    for (; remaining >= 3; remaining -= 3, in += 3) {
        const std::uint32_t group = (std::uint32_t{in[0]} << 16U) | (std::uint32_t{in[1]} << 8U) | in[2];
        text.push_back(alphabet[(group >> 18U) & 0x3FU]);
        text.push_back(alphabet[(group >> 12U) & 0x3FU]);
        text.push_back(alphabet[(group >> 6U) & 0x3FU]);
        text.push_back(alphabet[group & 0x3FU]);
    }
    if (remaining > 0) {
        // The missing bytes count as zero. A single byte 'M' (0x4D) makes the group 0x4D0000,
        // which gives "TQ" followed by two padding characters.
        const std::uint32_t group = (std::uint32_t{in[0]} << 16U) | (remaining == 2 ? std::uint32_t{in[1]} << 8U : 0U);
        text.push_back(alphabet[(group >> 18U) & 0x3FU]);
        text.push_back(alphabet[(group >> 12U) & 0x3FU]);
        text.push_back(remaining == 2 ? alphabet[(group >> 6U) & 0x3FU] : '=');
        text.push_back('=');
    }
    return text;
}

} // namespace ombrix
