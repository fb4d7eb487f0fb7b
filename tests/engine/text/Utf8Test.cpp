// The engine's one UTF-8 decoder, on a table of well-formed and ill-formed sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/text/Utf8.h"

using namespace engine::text;

namespace {

// The replacement character, which the decoder yields for each ill-formed part.
constexpr uint32_t R = 0xFFFD;

struct Case {
    const char* what;
    std::string bytes;
    std::vector<uint32_t> codepoints;
};

// A sequence that starts well but is cut off gives one replacement: E2 82 could still have become
// a character. E0 80 AF gives three, because 80 may not follow E0, so each byte fails on its own.
// Literals are split before a letter such as a, since a hex escape would otherwise take it as a
// further digit.
const Case kCases[] = {
    {"ascii", "Az", {0x41, 0x7A}},
    {"two bytes", "\xC3\xA9", {0xE9}},
    {"hangul", "\xED\x95\x9C", {0xD55C}},
    {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
    {"highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    {"last before surrogates", "\xED\x9F\xBF", {0xD7FF}},
    {"overlong slash", "\xC0\xAF", {R, R}},
    {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
    {"overlong four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}},
    {"surrogate", "\xED\xA0\x80", {R, R, R}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"cut three bytes", "\xE2\x82", {R}},
    {"cut four bytes then ascii", "\xF0\x9F\x98" "a", {R, 0x61}},
    {"stray continuation", "\x80" "a", {R, 0x61}},
    {"never a lead", "\xFF\xF5", {R, R}},
    {"lead without continuation", "\xC3" "a", {R, 0x61}},
    {"mixed", "a\xFF" "b\xE2\x82", {0x61, R, 0x62, R}},
};

TEST(Utf8, DecodesEveryCaseOfTheTableStrictly) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> got;
        decodeUtf8(c.bytes, got);
        EXPECT_EQ(got, c.codepoints);
        // Validity is derived from the expected result, so a row must not contain a correctly
        // encoded U+FFFD: it would count as ill-formed here.
        const bool wellFormed = std::find(c.codepoints.begin(), c.codepoints.end(), R) == c.codepoints.end();
        EXPECT_EQ(isValidUtf8(c.bytes), wellFormed);
        // The byte form replaces the same parts, and what it gives back is valid and decodes alike.
        const std::string repaired = utf8String(utf8Bytes(c.bytes));
        EXPECT_TRUE(isValidUtf8(repaired));
        std::vector<uint32_t> again;
        decodeUtf8(repaired, again);
        EXPECT_EQ(again, c.codepoints);
        // Valid input must pass through the byte form without any change.
        if (wellFormed) EXPECT_EQ(repaired, c.bytes);
    }
}

TEST(Utf8, NextCodepointStepsOverTheIllFormedPart) {
    // The index counts bytes: A is at 0, the Hangul syllable at 1 to 3, the stray FF at 4 and the
    // cut sequence at 5 and 6.
    const std::string s = "A\xED\x95\x9C\xFF\xE2\x82";
    size_t i = 0;
    EXPECT_EQ(nextCodepoint(s, i), 0x41u);
    EXPECT_EQ(nextCodepoint(s, i), 0xD55Cu);
    EXPECT_EQ(i, 4u);
    EXPECT_EQ(nextCodepoint(s, i), R);
    // An ill-formed byte moves the index by one, so a caller's loop cannot get stuck on it.
    EXPECT_EQ(i, 5u);
    EXPECT_EQ(nextCodepoint(s, i), R);
    // Both bytes of the cut sequence are passed in a single step, and the index stops at the size
    // and not beyond it.
    EXPECT_EQ(i, s.size());
}

TEST(Utf8, ByteOrderMarkIsDroppedOnlyAtTheStart) {
    EXPECT_EQ(stripUtf8Bom("\xEF\xBB\xBF<a/>"), "<a/>");
    EXPECT_EQ(stripUtf8Bom("<a/>"), "<a/>");
    // The same three bytes at the end are content and stay.
    EXPECT_EQ(stripUtf8Bom("<a/>\xEF\xBB\xBF"), "<a/>\xEF\xBB\xBF");
}

TEST(Utf8, ValidatesAndReplacesIllFormedSequences) {
    EXPECT_TRUE(isValidUtf8("plain ascii"));
    EXPECT_TRUE(isValidUtf8("보상 완료"));
    EXPECT_TRUE(isValidUtf8("\xF0\x9F\x98\x80"));
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xFF"})
        EXPECT_FALSE(isValidUtf8(bad)) << "ill-formed: " << bad;

    const std::string mixed = "a\xFF" "b\xE2\x82";
    const std::string decoded = utf8String(utf8Bytes(mixed));
    // EF BF BD is U+FFFD in UTF-8. The two bytes E2 82 turn into one of them, as the single FF
    // does.
    EXPECT_EQ(decoded, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD") << "a cut sequence is one replacement";
    EXPECT_TRUE(isValidUtf8(decoded));
    EXPECT_EQ(utf8String(utf8Bytes("보상")), "보상");

    EXPECT_EQ(stripUtf8Bom("\xEF\xBB\xBF<a/>"), "<a/>");
    EXPECT_EQ(stripUtf8Bom("<a/>"), "<a/>");
}

}  // namespace
