// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// The JSON reader of `serve`: what it accepts, and that nothing a caller
// writes can crash or fool it.
#include "jsonvalue.h"

#include <gtest/gtest.h>

namespace vestrelctl {
namespace {

using Type = JsonValue::Type;

TEST(JsonValueTest, ReadsEveryKindOfValue) {
    const auto parse = parseJson(
        R"( {"a": [1, -2.5e1, true, false, null], "b": "x\u00e9\ud83d\udc4d",
             "c": {}, "d": [], "e": "\"\\\/\b\f\n\r\t", "f": 0} )");
    ASSERT_TRUE(parse.value) << parse.error;
    const JsonValue &v = *parse.value;
    ASSERT_EQ(v.type, Type::object);
    ASSERT_EQ(v.members.size(), 6u);
    const JsonValue *a = v.member("a");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->items.size(), 5u);
    // numberText keeps the spelling of the source while number holds the value, so -2.5e1 is both
    // "-2.5e1" and -25.
    EXPECT_EQ(a->items[0].numberText, "1");
    EXPECT_EQ(a->items[1].number, -25);
    EXPECT_EQ(a->items[1].numberText, "-2.5e1");
    EXPECT_TRUE(a->items[2].boolean);
    EXPECT_EQ(a->items[3].type, Type::boolean);
    EXPECT_EQ(a->items[4].type, Type::null);
    EXPECT_EQ(v.member("b")->string, "x\u00e9\U0001F44D");
    EXPECT_EQ(v.member("c")->type, Type::object);
    EXPECT_EQ(v.member("d")->type, Type::array);
    EXPECT_EQ(v.member("e")->string, "\"\\/\b\f\n\r\t");
    EXPECT_EQ(v.member("zz"), nullptr);
    // Raw UTF-8 and an escaped NUL come through as they are.
    const auto raw = parseJson("\"Привет 👍🏽\\u0000!\"");
    ASSERT_TRUE(raw.value) << raw.error;
    // The length has to be given, as a plain literal would end at the NUL. The 23 bytes are 12 for
    // the Cyrillic word, 1 for the space, 8 for the two emoji code points, then the NUL and "!".
    EXPECT_EQ(raw.value->string, std::string("Привет 👍🏽\0!", 23));
}

TEST(JsonValueTest, RefusesWhatIsNotJson) {
    // The UTF-8 rows cover the separate ways to be ill-formed: overlong forms (C0 80, E0 80 80),
    // an encoded surrogate (ED A0 80), code points past U+10FFFF (F4 90 80 80, F5), a sequence cut
    // short (E2 82) and a stray continuation byte (80). A leading byte order mark is refused too.
    const struct {
        std::string text;
        // A fragment of the expected message. Rows that name a byte pin the offset as well,
        // counted from 0: in "[1 2]" the 2 is at byte 3.
        std::string error;
    } cases[] = {
        {"", "unexpected end at byte 0"},
        {"   ", "unexpected end at byte 3"},
        {"{bad", "expected a member name at byte 1"},
        {"{\"a\" 1}", "expected ':' at byte 5"},
        {"{\"a\":1,}", "expected a member name at byte 7"},
        {"[1 2]", "expected ',' or ']' at byte 3"},
        {"[1,]", "not a JSON value at byte 3"},
        {"{\"a\":1,\"a\":2}", "member \"a\" given twice at byte 9"},
        {"{\"a\":1 2}", "expected ',' or '}' at byte 7"},
        {"tru", "not a JSON value"},
        {"nul", "not a JSON value"},
        {"1 2", "text after the value at byte 2"},
        {"01", "text after the value at byte 1"},
        {"1.", "bad number"},
        {".5", "not a JSON value"},
        {"-", "bad number"},
        {"1e", "bad number"},
        {"+1", "not a JSON value"},
        // Past double's range: refused rather than read as infinite.
        {"[-1e999]", "number too large at byte 6"},
        {"\"abc", "unterminated string"},
        // The caller's bytes are not taken for the reason.
        {"\"ill-formed UTF-8", "unterminated string at byte 17"},
        {"\"a\\", "bad escape"},
        {"\"\\x\"", "bad escape at byte 2"},
        {"\"\\u12G4\"", "bad \\u escape"},
        {"\"\\u12\"", "bad \\u escape"},
        {"\"\\ud800\"", "lone high surrogate escape"},
        {"\"\\ud800\\u0041\"", "lone high surrogate escape"},
        {"\"\\udc00\"", "lone low surrogate escape"},
        {"\"a\tb\"", "control character in a string"},
        {"\"\xC0\x80\"", "not UTF-8 at byte 1"},
        {"\"\xE0\x80\x80\"", "not UTF-8"},
        {"\"\xED\xA0\x80\"", "not UTF-8"},
        {"\"\xF4\x90\x80\x80\"", "not UTF-8"},
        {"\"\xF5\x80\x80\x80\"", "not UTF-8"},
        {"\"\xE2\x82\"", "not UTF-8"},
        {"\"\x80\"", "not UTF-8"},
        {"\xEF\xBB\xBF{}", "not a JSON value at byte 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parse = parseJson(c.text);
        EXPECT_FALSE(parse.value);
        // A substring match lets a row leave out the offset, and the full message is printed when
        // it fails.
        EXPECT_NE(parse.error.find(c.error), std::string::npos) << parse.error;
    }
}

TEST(JsonValueTest, DeepNestingIsRefusedNotFollowed) {
    // Exactly jsonMaxDepth levels are still accepted, so the limit is inclusive and the first
    // level beyond it is the one refused.
    const std::string limit(jsonMaxDepth, '[');
    const auto ok = parseJson(limit + std::string(jsonMaxDepth, ']'));
    EXPECT_TRUE(ok.value) << ok.error;
    // A million levels would overflow the stack of a reader that follows;
    // the offset is that of the first bracket too many.
    for (const std::string open : {"[", "{\"a\":"}) {
        SCOPED_TRACE(open);
        std::string deep;
        for (int i = 0; i < 1000000; ++i) {
            deep += open;
        }
        // The text is never closed, yet the error must be about depth: the reader has to stop at
        // the limit, not run on to the missing end.
        const auto parse = parseJson(deep);
        EXPECT_FALSE(parse.value);
        // The literal 64 ties this test to the value of jsonMaxDepth, so changing one means
        // changing the other. The expected byte is 64 for "[" and 320 for the five-byte opening of
        // a member.
        EXPECT_EQ(parse.error, "nested deeper than 64 levels at byte " +
                                   std::to_string(jsonMaxDepth * open.size()));
    }
}

// No time is measured here, so a reader that became quadratic would show as a slow test, not a
// failed one.
TEST(JsonValueTest, HugeInputsStayCheap) {
    // 4 MiB of one string, and 200000 members: both read in one pass.
    const std::string big(4 << 20, 'x');
    const auto string = parseJson("\"" + big + "\"");
    ASSERT_TRUE(string.value);
    EXPECT_EQ(string.value->string.size(), big.size());
    std::string members = "{";
    // The names must differ, because a repeated member is refused. Checking each new name against
    // all the earlier ones would take about 20 thousand million comparisons, so the duplicate
    // check has to be cheaper than that.
    for (int i = 0; i < 200000; ++i) {
        members +=
            (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    }
    const auto object = parseJson(members + "}");
    ASSERT_TRUE(object.value) << object.error;
    EXPECT_EQ(object.value->members.size(), 200000u);
}

} // namespace
} // namespace vestrelctl
