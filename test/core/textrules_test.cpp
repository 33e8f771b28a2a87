// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "textrules.h"
#include "utf8.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

using Ends = std::vector<uint64_t>;

TEST(CodePointClasses, WordStartEdges) {
    const struct {
        char32_t c;
        bool expected;
    } cases[] = {
        {U'0', true},    {U'9', true},    {U'A', true},    {U'z', true},
        {0x00AA, true},  {0x00B5, true},  {0x00BA, true},  {0x00C0, true},
        {0x00D7, false}, {0x00F7, false}, {0x02AF, true},  {0x02B0, false},
        {0x0386, true},  {0x0387, false}, {0x0481, true},  {0x0482, false},
        {0x048A, true},  {0x052F, true},  {0x1E00, true},  {0x3041, true},
        {0x3097, false}, {0x30FA, true},  {0x30FB, false}, {0x4E00, true},
        {0x9FFF, true},  {0xAC00, true},  {0xD7A3, true},  {0xD7A4, false},
        {0xFF10, true},  {0xFF3A, true},  {0xFF5A, true},  {0xFF5B, false},
        {U'(', true},    {U'[', true},    {U'{', true},    {0x00AB, true},
        {0x201E, true},  {U'"', false},   {0x2018, false}, {0x201C, false},
        {U'.', false},   {U' ', false},   {U'_', false},   {0x1F600, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(wordStart(c.c), c.expected) << std::hex << uint32_t(c.c);
    }
}

TEST(CodePointClasses, ClingsToPreviousEdges) {
    const struct {
        char32_t c;
        bool expected;
    } cases[] = {
        {0x02FF, false}, {0x0300, true},   {0x036F, true},   {0x0370, false},
        {0x1AB0, true},  {0x1AFF, true},   {0x1DC0, true},   {0x1DFF, true},
        {0x20D0, true},  {0x20FF, true},   {0x2100, false},  {0xFE00, true},
        {0xFE0F, true},  {0xFE10, false},  {0xFE20, true},   {0xFE2F, true},
        {0xE0100, true}, {0xE01EF, true},  {0xE01F0, false}, {0x1F3FA, false},
        {0x1F3FB, true}, {0x1F3FF, true},  {0x1F400, false}, {0xE001F, false},
        {0xE0020, true}, {0xE007F, true},  {0x200D, true},   {0x200C, false},
        {U'a', false},   {0x1F1E6, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(clingsToPrevious(c.c), c.expected)
            << std::hex << uint32_t(c.c);
    }
}

std::u32string letters(size_t n) {
    std::u32string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(U'a' + i % 26);
    }
    return s;
}

std::u32string with(std::u32string s, size_t at, char32_t c) {
    s[at] = c;
    return s;
}

struct ChunkCase {
    const char *name;
    std::u32string text;
    uint64_t n;
    Ends ends;

    friend void PrintTo(const ChunkCase &c, std::ostream *os) { *os << c.name; }
};

class ChunkEndsTest : public testing::TestWithParam<ChunkCase> {};

TEST_P(ChunkEndsTest, CutsAtAllowedBoundaries) {
    EXPECT_EQ(chunkEnds(GetParam().text, GetParam().n), GetParam().ends);
}

const char32_t zwj = 0x200D;
const char32_t woman = 0x1F469;
const char32_t laptop = 0x1F4BB;
const char32_t tone = 0x1F3FD;
const char32_t ri = 0x1F1E6;

INSTANTIATE_TEST_SUITE_P(
    TextRules, ChunkEndsTest,
    testing::Values(
        ChunkCase{"plain", letters(10), 3, {3, 6, 9, 10}},
        ChunkCase{"sizeOfText", letters(10), 10, {10}},
        ChunkCase{"largerThanText", letters(10), 11, {10}},
        ChunkCase{"zero", letters(10), 0, {10}},
        ChunkCase{"empty", U"", 3, {0}}, ChunkCase{"emptyZero", U"", 0, {0}},
        ChunkCase{"combiningMark", with(letters(10), 3, 0x0301), 3, {4, 7, 10}},
        ChunkCase{
            "crLf", with(with(letters(10), 2, U'\r'), 3, U'\n'), 3, {4, 7, 10}},
        ChunkCase{"crAlone", with(letters(10), 2, U'\r'), 3, {3, 6, 9, 10}},
        ChunkCase{"beforeZwj",
                  {U'a', U'b', woman, zwj, laptop, U'c', U'd'},
                  3,
                  {5, 7}},
        ChunkCase{
            "afterZwj", {U'a', U'b', U'c', zwj, laptop, U'c', U'd'}, 4, {5, 7}},
        ChunkCase{"twoFlags", {ri, ri + 1, ri + 2, ri + 3}, 1, {2, 4}},
        ChunkCase{"threeFlagsByTwo", {ri, ri, ri, ri, ri, ri, U'x'}, 3, {4, 7}},
        ChunkCase{"oddIndicatorRun", {ri, ri, ri, U'x', U'y'}, 1, {2, 3, 4, 5}},
        ChunkCase{"skinTone", {U'a', woman, tone, U'b', U'c'}, 2, {3, 5}},
        ChunkCase{"lastCandidateAtEnd", letters(6), 3, {3, 6}},
        ChunkCase{
            "markAtEndExtendsToEnd", with(letters(4), 3, 0x0301), 3, {4}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextRules, ChunkEndsIsLinearOnLongIndicatorRuns) {
    // A million flags cut one code point at a time would be quadratic if each
    // candidate counted back over the whole run.
    const std::u32string flags(1000000, ri);
    const auto ends = chunkEnds(flags, 1);
    ASSERT_EQ(ends.size(), 500000u);
    EXPECT_EQ(ends.front(), 2u);
    EXPECT_EQ(ends.back(), 1000000u);
}

TEST(TextRules, MarkOf) {
    const std::u32string abc = U"abc";
    EXPECT_EQ(markOf(abc, 0, 0), 0xcbf29ce484222325ULL);
    EXPECT_EQ(markOf(abc, 3, 5), 0xcbf29ce484222325ULL);
    EXPECT_EQ(markOf(abc, 0, 3), 0x4444a5a82eb653f5ULL);
    EXPECT_EQ(markOf(abc, 0, 100), 0x4444a5a82eb653f5ULL);
    EXPECT_EQ(markOf(U"xabc", 1, 3), 0x4444a5a82eb653f5ULL);
    // All four bytes of a code point count.
    EXPECT_NE(markOf({0x61}, 0, 1), markOf({0x10061}, 0, 1));
}

struct AroundCase {
    const char *name;
    bool valid;
    std::string text;
    uint32_t cursor;
    uint32_t anchor;
    const char *before;
    const char *after;

    friend void PrintTo(const AroundCase &c, std::ostream *os) {
        *os << c.name;
    }
};

class AroundOfTest : public testing::TestWithParam<AroundCase> {};

TEST_P(AroundOfTest, ClassifiesTheCursorLine) {
    const auto &c = GetParam();
    EXPECT_EQ(aroundOf(c.valid, c.text, c.cursor, c.anchor),
              std::make_pair(std::string(c.before), std::string(c.after)));
}

INSTANTIATE_TEST_SUITE_P(
    TextRules, AroundOfTest,
    testing::Values(
        AroundCase{"notValid", false, "Hello", 5, 5, "unknown", "unknown"},
        AroundCase{"cursorPastEnd", true, "ab", 3, 0, "unknown", "unknown"},
        AroundCase{"anchorPastEnd", true, "ab", 0, 3, "unknown", "unknown"},
        AroundCase{"emptyText", true, "", 0, 0, "none", "none"},
        AroundCase{"start", true, "word", 0, 0, "none", "word"},
        AroundCase{"afterLineBreak", true, "Hi.\nword", 4, 4, "none", "word"},
        AroundCase{"afterSeparator", true, "Hi.\u2028x", 4, 4, "none", "word"},
        AroundCase{"onlyBlanksOnLine", true, "Hi.\n  ", 6, 6, "none", "none"},
        AroundCase{"sentence", true, "Hello. ", 7, 7, "sentence", "none"},
        AroundCase{"open", true, "Hello", 5, 5, "open", "none"},
        AroundCase{"closerSkipped", true, "(Hello.)", 8, 8, "sentence", "none"},
        AroundCase{"quoteSkipped", true, "\u00ABHi!\u00BB ", 5, 5, "sentence",
                   "none"},
        AroundCase{"semicolon", true, "Hello;", 6, 6, "open", "none"},
        AroundCase{"ellipsis", true, "Hello\u2026", 6, 6, "sentence", "none"},
        AroundCase{"beforeWord", true, "ab cd", 3, 3, "open", "word"},
        AroundCase{"spaceThenWord", true, "ab cd", 2, 2, "open", "text"},
        AroundCase{"beforeFullStop", true, "ab.", 2, 2, "open", "text"},
        AroundCase{"beforeBracket", true, "ab(c)", 2, 2, "open", "word"},
        AroundCase{"blanksThenLineBreak", true, "ab  \ncd", 2, 2, "open",
                   "none"},
        AroundCase{"cursorAtEndIsValid", true, "ab", 2, 2, "open", "none"},
        AroundCase{"selectionCursorFirst", true, "One. two three", 5, 8,
                   "sentence", "text"},
        AroundCase{"selectionAnchorFirst", true, "One. two three", 8, 5,
                   "sentence", "text"},
        AroundCase{"selectionBeforeWord", true, "One.two", 4, 3, "open",
                   "word"},
        AroundCase{"verticalTabIsBlank", true, "Hi.\v", 4, 4, "sentence",
                   "none"},
        AroundCase{"nelIsText", true, "Hi.\u0085", 4, 4, "open", "none"},
        AroundCase{"nelAfterIsText", true, "a\u0085b", 1, 1, "open", "text"},
        AroundCase{"previousLineIgnored", true, "Hi.\n", 4, 4, "none", "none"},
        AroundCase{"cyrillicWord", true, "\u0414\u0430 \u043D\u0435\u0442", 3,
                   3, "open", "word"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace vestrel
