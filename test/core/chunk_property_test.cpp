// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// Property checks over many generated texts: chunk plans obey the boundary
// rule, and valid UTF-8 survives decoding, chunking and re-encoding.
#include "textrules.h"
#include "utf8.h"

#include <gtest/gtest.h>
#include <random>

namespace vestrel {
namespace {

// Valid UTF-8 pieces chosen to hit every boundary rule.
const std::vector<std::string> pieces = {
    "a",
    "Z",
    " ",
    "\r",
    "\n",
    "\r\n",
    "\xC3\xA9",
    "e\xCC\x81", // precomposed and combining acute
    "\xD0\x96",
    "\xE4\xB8\x96", // Cyrillic, CJK
    "\xE2\x80\x8D", // a lone ZWJ
    "\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBD\xE2\x80\x8D\xF0\x9F\x92\xBB", // 👩🏽‍💻
    "\xF0\x9F\x87\xA9",                 // regional indicator D
    "\xF0\x9F\x87\xAA",                 // regional indicator E
    "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", // flag DE
    "\xEF\xB8\x8F",                     // variation selector 16
    "\xF3\xA0\x80\xA1",                 // tag U+E0021
    "\xF0\x9F\x98\x80",                 // 😀
    "\xE2\x80\xA8",                     // line separator
};

bool isIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// The boundary rule spelled out directly, without the production shortcuts.
bool allowedCut(const std::u32string &t, size_t e) {
    if (clingsToPrevious(t[e]) || t[e - 1] == 0x200D) {
        return false;
    }
    if (t[e - 1] == U'\r' && t[e] == U'\n') {
        return false;
    }
    if (isIndicator(t[e - 1]) && isIndicator(t[e])) {
        size_t run = 0;
        for (size_t i = e; i > 0 && isIndicator(t[i - 1]); --i) {
            ++run;
        }
        return run % 2 == 0;
    }
    return true;
}

TEST(ChunkProperty, PlansAreSoundOnGeneratedTexts) {
    std::mt19937 rng(20261220);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<size_t> length(0, 60);
    std::uniform_int_distribution<uint64_t> size(0, 12);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (size_t i = length(rng); i > 0; --i) {
            text += pieces[pick(rng)];
        }
        const uint64_t n = size(rng);
        SCOPED_TRACE("round " + std::to_string(round) + " n " +
                     std::to_string(n) + " text " + text);

        const auto points = decodeUtf8(text);
        ASSERT_EQ(encodeUtf8(points, 0, points.size()), text);

        const auto ends = chunkEnds(points, n);
        ASSERT_FALSE(ends.empty());
        EXPECT_EQ(ends.back(), points.size());
        std::string joined;
        uint64_t previous = 0;
        for (size_t k = 0; k < ends.size(); ++k) {
            const uint64_t end = ends[k];
            if (k > 0 || !points.empty()) {
                ASSERT_GT(end, previous) << "chunk " << k;
            }
            if (end < points.size()) {
                EXPECT_TRUE(allowedCut(points, end)) << "cut at " << end;
                EXPECT_GE(end - previous, n) << "chunk " << k;
            }
            joined += encodeUtf8(points, previous, end - previous);
            previous = end;
        }
        EXPECT_EQ(joined, text);

        // Read as a stream, the text may be cut where chunk 1 cuts it.
        CutScanner scanner;
        std::vector<uint64_t> streamed;
        for (size_t i = 0; i < points.size(); ++i) {
            if (scanner.mayCutBefore(points[i])) {
                streamed.push_back(i);
            }
        }
        streamed.push_back(points.size());
        EXPECT_EQ(streamed, chunkEnds(points, 1));
    }
}

} // namespace
} // namespace vestrel
