// Strict base64 as the screenshot record reads it, and the canonical form a
// screenshot's bytes leave in.
#include "core/models/Base64.h"
#include "core/models/InspectionModels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace ombrix {
namespace {

// One decoding expectation: the input text, and either the exact bytes or nullopt when decoding
// must refuse it.
struct Base64Case {
    std::string text;
    std::optional<std::string> bytes;
};

// googletest calls this to print a parameter, so a failing case shows only its input text.
void PrintTo(const Base64Case& c, std::ostream* os) { *os << testing::PrintToString(c.text); }

class DecodesBase64 : public testing::TestWithParam<Base64Case> {};

TEST_P(DecodesBase64, StrictlyOrNotAtAll) {
    const Base64Case& c = GetParam();
    EXPECT_EQ(decodeBase64(c.text), c.bytes) << '"' << c.text << '"';
}

// Valid inputs cover each padding length (two '=', one '=' and none), both non-alphanumeric
// alphabet characters, and zero bytes inside the output.
INSTANTIATE_TEST_SUITE_P(Valid, DecodesBase64,
                         testing::Values(Base64Case{"", std::string()}, Base64Case{"Zg==", "f"},
                                         Base64Case{"Zm8=", "fo"}, Base64Case{"Zm9v", "foo"},
                                         Base64Case{"Zm9vYg==", "foob"}, Base64Case{"Zm9vYmE=", "fooba"},
                                         Base64Case{"Zm9vYmFy", "foobar"}, Base64Case{"+/+/", "\xfb\xff\xbf"},
                                         Base64Case{"AAAA", std::string(3, '\0')},
                                         // Bits below the last whole byte are not checked.
                                         Base64Case{"Zh==", "f"}));

// Invalid inputs include missing or partial padding, any whitespace (even one trailing line feed),
// the URL-safe characters '-' and '_', padding that is too long or comes before data, data after
// padding, an embedded NUL, and a non-ASCII byte.
INSTANTIATE_TEST_SUITE_P(Invalid, DecodesBase64,
                         testing::Values(Base64Case{"Zg", std::nullopt}, Base64Case{"Zg=", std::nullopt},
                                         Base64Case{"Zm9vYg", std::nullopt}, Base64Case{"Zm9v\n", std::nullopt},
                                         Base64Case{"Zm9vYg==\n", std::nullopt},
                                         Base64Case{"Zm9v\r\nYmFy", std::nullopt}, Base64Case{"Zm 9", std::nullopt},
                                         Base64Case{"Zm9-", std::nullopt}, Base64Case{"Zm9_", std::nullopt},
                                         Base64Case{"Z===", std::nullopt}, Base64Case{"====", std::nullopt},
                                         Base64Case{"Zg=a", std::nullopt}, Base64Case{"Zg==Zm9v", std::nullopt},
                                         Base64Case{"Z=9v", std::nullopt},
                                         Base64Case{std::string("Zm\0v", 4), std::nullopt},
                                         Base64Case{"Zm9\xc3", std::nullopt}));

// Every byte value, in every position of a group, against a plain encoder.
std::string encodeForTest(const std::string& bytes) {
    // The standard alphabet, where each character's index is the 6-bit value it stands for.
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into a 24-bit group, first byte highest. The unsigned char cast
        // keeps bytes of 0x80 and above from sign-extending. For "f" (0x66) the group is 0x660000,
        // its top two 6-bit fields are 25 and 32, giving "Zg", and the two missing bytes give
        // "==".
        unsigned group = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16U;
        if (i + 1 < bytes.size()) group |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8U;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        text += alphabet[(group >> 18U) & 63U];
        text += alphabet[(group >> 12U) & 63U];
        // The third character exists only when a second byte does, and the fourth only when a
        // third does; otherwise '=' pads the group to four characters.
        text += i + 1 < bytes.size() ? alphabet[(group >> 6U) & 63U] : '=';
        text += i + 2 < bytes.size() ? alphabet[group & 63U] : '=';
    }
    return text;
}

TEST(Base64, EveryByteValueRoundTrips) {
    // Lengths 256, 257 and 258 leave remainders of 1, 2 and 0 bytes after whole groups, so all
    // three padding shapes are tested.
    for (std::size_t length = 256; length < 259; ++length) {
        std::string bytes;
        // Since 7 is odd, (i * 7) mod 256 over the first 256 positions hits every byte value
        // exactly once, and each value lands in varying positions within its group.
        for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>((i * 7) & 0xFFU);
        EXPECT_EQ(decodeBase64(encodeForTest(bytes)), bytes) << length;
        // The check goes both ways against the reference encoder: it decodes the reference text
        // and compares the library's own encoding with it.
        EXPECT_EQ(encodeBase64(bytes), encodeForTest(bytes)) << length;
    }
}

TEST(Base64, EncodesTheCanonicalForm) {
    // Encoding is always padded and uses only the standard alphabet, mirroring the valid decoding
    // cases above.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
        {std::string(3, '\0'), "AAAA"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(encodeBase64(bytes), text) << text;
    // Stray bits below the last byte do not survive a round trip.
    EXPECT_EQ(encodeBase64(*decodeBase64("Zh==")), "Zg==");
}

// decodedImageData decodes imageData on every call with the same strict rules as decodeBase64, so
// changing the field changes the result. A trailing line feed yields nullopt, and empty text
// yields empty bytes rather than nullopt.
TEST(Base64, ScreenshotDecodesOnEachCall) {
    ScreenshotResult screenshot;
    screenshot.imageData = "iVBORw0KGgo=";
    EXPECT_EQ(screenshot.decodedImageData(), std::string("\x89PNG\r\n\x1a\n"));
    screenshot.imageData = "iVBORw0KGgo=\n";
    EXPECT_FALSE(screenshot.decodedImageData().has_value());
    screenshot.imageData = "";
    EXPECT_EQ(screenshot.decodedImageData(), std::string());
}

} // namespace
} // namespace ombrix
