// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "utf8.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

// The points are held as char32_t, which leaves room for values beyond 0x10FFFF that the decoder
// lets through.
struct DecodeCase {
    const char *name;
    std::string bytes;
    std::u32string points;

    // GoogleTest finds this by the argument's type and prints the name instead of raw bytes, which
    // may not be valid text.
    friend void PrintTo(const DecodeCase &c, std::ostream *os) {
        *os << c.name;
    }
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

// Decoding does not fail. The lead byte sets the length, and each byte after it gives its low six
// bits unchecked: C3 41 becomes 0xC0 + 0x01 = 0xC1, so the "A" is swallowed. E2 E2 82 AC reads
// three bytes as 0x2882 and leaves AC to stand for itself. A sequence cut off by the end yields
// what was gathered: E2 82 gives 2 * 64 + 2 = 0x82.
TEST_P(DecodeTest, ReadsTheFixedRules) {
    EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().points);
}

// Literals are split after "\xC3" and "\xBF" because the next letter is a hex digit and would join
// the escape. Strings with a NUL inside need the explicit length, or they would end there.
INSTANTIATE_TEST_SUITE_P(
    Utf8, DecodeTest,
    testing::Values(
        DecodeCase{"empty", "", U""},
        DecodeCase{"mixed",
                   "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                   {0x61, 0xE9, 0x20AC, 0x1F600}},
        DecodeCase{"euro", "\xE2\x82\xAC", {0x20AC}},
        DecodeCase{"cutTwoOfThree", "x\xE2\x82", {0x78, 0x82}},
        DecodeCase{"loneLeadAtEnd", "x\xE2", {0x78, 0x02}},
        DecodeCase{"swallowsNonContinuation",
                   "\xC3"
                   "A",
                   {0xC1}},
        DecodeCase{"strayContinuation", "\x80", {0x80}},
        DecodeCase{"impossibleLead", "\xFF", {0xFF}},
        DecodeCase{"strayThenAscii",
                   "\xBF"
                   "b",
                   {0xBF, 0x62}},
        DecodeCase{"overlongNul", std::string("\xC0\x80", 2), {0x0}},
        DecodeCase{"surrogate", "\xED\xA0\x80", {0xD800}},
        DecodeCase{"aboveUnicode", "\xF4\x90\x80\x80", {0x110000}},
        DecodeCase{"largestFourByte", "\xF7\xBF\xBF\xBF", {0x1FFFFF}},
        DecodeCase{"leadSwallowsLead", "\xE2\xE2\x82\xAC", {0x2882, 0xAC}},
        DecodeCase{"nulByte", std::string("a\0b", 3), {0x61, 0x0, 0x62}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Utf8, EveryStrayByteReadsAsItself) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        // These bytes are leads and would take the "z" as part of their sequence. That leaves 0x80
        // to 0xBF and 0xF8 to 0xFF.
        if (b >= 0xC0 && b <= 0xF7) {
            continue;
        }
        // The "z" shows that a stray byte uses up just itself.
        const std::string bytes{static_cast<char>(b), 'z'};
        EXPECT_EQ(decodeUtf8(bytes), (std::u32string{char32_t(b), U'z'}))
            << "byte " << b;
    }
}

// Both from and count are in code points, not bytes: in "middle", 1 and 2 pick two characters that
// take five bytes.
struct EncodeCase {
    const char *name;
    std::u32string points;
    uint64_t from;
    uint64_t count;
    std::string bytes;

    friend void PrintTo(const EncodeCase &c, std::ostream *os) {
        *os << c.name;
    }
};

class EncodeTest : public testing::TestWithParam<EncodeCase> {};

// A range past the end is cut, not refused: from 2 with count 100 in "abcde" gives "cde", and from
// 5 or 9 gives nothing. In "hugeCount" the sum 1 + UINT64_MAX wraps to 0, so an end computed that
// way would lose the "b". Surrogates and values up to 0x1FFFFF are written like other values.
TEST_P(EncodeTest, WritesEachValueInItsForm) {
    const auto &c = GetParam();
    EXPECT_EQ(encodeUtf8(c.points, c.from, c.count), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, EncodeTest,
    testing::Values(
        EncodeCase{"empty", U"", 0, 10, ""},
        EncodeCase{"countZero", U"abc", 0, 0, ""},
        EncodeCase{"surrogate", {0xD800}, 0, 1, "\xED\xA0\x80"},
        EncodeCase{"emoji", {0x1F600}, 0, 1, "\xF0\x9F\x98\x80"},
        EncodeCase{"twoByteLowest", {0x80}, 0, 1, "\xC2\x80"},
        EncodeCase{"largest", {0x1FFFFF}, 0, 1, "\xF7\xBF\xBF\xBF"},
        EncodeCase{"tailPastEnd", U"abcde", 2, 100, "cde"},
        EncodeCase{"fromAtEnd", U"abcde", 5, 1, ""},
        EncodeCase{"fromPastEnd", U"abcde", 9, 1, ""},
        EncodeCase{
            "middle", {0x61, 0xE9, 0x20AC, 0x62}, 1, 2, "\xC3\xA9\xE2\x82\xAC"},
        EncodeCase{"hugeCount", U"ab", 1, UINT64_MAX, "b"}),
    [](const auto &info) { return std::string(info.param.name); });

// Bytes outside strict UTF-8 survive too, since neither direction checks for surrogates or the
// upper limit of Unicode.
TEST(Utf8, RoundTripKeepsValidAndSurrogateBytes) {
    for (const std::string text :
         {"Привет, 世界! 👩🏽‍💻 e\xCC\x81", "\xED\xA0\x80",
          "\xF7\xBF\xBF\xBF"}) {
        const auto points = decodeUtf8(text);
        EXPECT_EQ(encodeUtf8(points, 0, points.size()), text);
    }
}

// Malformed input comes back well formed but not always equally long: the stray 80 grows to C2 80,
// and C0 80 shrinks to a single NUL. Byte offsets into the input therefore do not hold for the
// output.
TEST(Utf8, RoundTripNormalisesMalformedBytes) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\x80", "\xC2\x80"},
        {std::string("\xC0\x80", 2), std::string(1, '\0')},
        {"\xC3"
         "A",
         "\xC3\x81"},
    };
    for (const auto &c : cases) {
        const auto points = decodeUtf8(c.in);
        EXPECT_EQ(encodeUtf8(points, 0, points.size()), c.out);
    }
}

// The cursor counts code points: in the two bytes C3 A9 position 1 is the end, and 2 is already
// out of range.
struct PosCase {
    bool valid;
    std::string text;
    uint32_t cursor;
    const char *expected;
};

// Validity and range come first, then 0 as the start, then the code point before the cursor, so "
// a" at 1 is a space whatever follows. The sets are narrow on purpose of the rule: U+2028 and
// U+2029 are newlines and U+00A0, U+202F and U+3000 are spaces, but vertical tab, U+0085 and
// U+2000 count as text.
TEST(Utf8, PosOfClassifiesThePositionBeforeTheCursor) {
    const PosCase cases[] = {PosCase{false, "ab", 1, "unknown"},
                             PosCase{false, "", 0, "unknown"},
                             PosCase{true, "ab", 3, "unknown"},
                             PosCase{true, "ab", 0, "start"},
                             PosCase{true, "", 0, "start"},
                             PosCase{true, "ab", 2, "text"},
                             PosCase{true, "\xC3\xA9", 1, "text"},
                             PosCase{true, "\xC3\xA9", 2, "unknown"},
                             PosCase{true, "a\n", 2, "newline"},
                             PosCase{true, "a\r", 2, "newline"},
                             PosCase{true, "a\u2028", 2, "newline"},
                             PosCase{true, "a\u2029", 2, "newline"},
                             PosCase{true, "a ", 2, "space"},
                             PosCase{true, "a\t", 2, "space"},
                             PosCase{true, "a\u00A0", 2, "space"},
                             PosCase{true, "a\u202F", 2, "space"},
                             PosCase{true, "a\u3000", 2, "space"},
                             PosCase{true, "a\v", 2, "text"},
                             PosCase{true, "a\f", 2, "text"},
                             PosCase{true, "a\u0085", 2, "text"},
                             PosCase{true, "a\u1680", 2, "text"},
                             PosCase{true, "a\u2000", 2, "text"},
                             PosCase{true, "a\u200A", 2, "text"},
                             PosCase{true, "a\u205F", 2, "text"},
                             PosCase{true, " a", 1, "space"}};
    for (const auto &c : cases) {
        EXPECT_EQ(posOf(c.valid, c.text, c.cursor), c.expected)
            << "cursor " << c.cursor << " in \"" << c.text << "\"";
    }
}

} // namespace
} // namespace vestrel
