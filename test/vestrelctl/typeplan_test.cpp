// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// How `type` splits a text into requests the addon accepts.
#include "typeplan.h"

#include "inserter.h"
#include "requestlimits.h"
#include "textrules.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vestrelctl {
namespace {

std::u32string repeated(const std::u32string &piece, size_t times) {
    std::u32string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The pieces lie end to end over the whole text, each is a request the
// addon takes as it stands, and every cut is one the addon's chunk 1
// makes too.
void expectSound(const std::u32string &text, int32_t pauseMs,
                 const std::vector<TypePiece> &pieces) {
    const auto cuts = vestrel::chunkEnds(text, 1);
    uint64_t at = 0;
    for (const auto &piece : pieces) {
        ASSERT_EQ(piece.from, at);
        ASSERT_LT(piece.from, piece.to);
        const std::string bytes =
            vestrel::encodeUtf8(text, piece.from, piece.to - piece.from);
        EXPECT_EQ(vestrel::Inserter::validate(bytes, pauseMs ? 1 : 0, pauseMs),
                  "")
            << "piece " << piece.from << ".." << piece.to;
        at = piece.to;
    }
    EXPECT_EQ(at, text.size());
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        EXPECT_TRUE(std::binary_search(cuts.begin(), cuts.end(), pieces[i].to))
            << "cut at " << pieces[i].to << " splits a character";
    }
}

TEST(TypePlanTest, OneRequestWhenTheAddonTakesItWhole) {
    const std::u32string text = vestrel::decodeUtf8("Привет 👍🏽\n");
    for (const int32_t pause : {0, 10, 5000}) {
        SCOPED_TRACE(pause);
        const auto pieces = typePieces(text, pause);
        ASSERT_EQ(pieces.size(), 1u);
        expectSound(text, pause, pieces);
    }
    EXPECT_TRUE(typePieces(U"", 20).empty());
}

TEST(TypePlanTest, PacedTextsGoOnInFurtherJobsOfAtMostSixtySeconds) {
    // With a 10 ms pause a job paces 6001 characters; with 10 s, 7. The
    // thumbs up with its skin tone, and e with its accent, stay whole.
    const struct {
        int32_t pause;
        std::u32string character;
        size_t count;
        size_t perJob;
    } cases[] = {
        {10, U"a", 6001, 6001},
        {10, U"a", 6002, 6001},
        {10, U"\U0001F44D\U0001F3FD", 13000, 6001},
        {20, U"e\u0301", 3002, 3001},
        {10000, U"я", 15, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.pause) + " ms, " +
                     std::to_string(c.count));
        const std::u32string text = repeated(c.character, c.count);
        const auto pieces = typePieces(text, c.pause);
        EXPECT_EQ(pieces.size(), (c.count + c.perJob - 1) / c.perJob);
        expectSound(text, c.pause, pieces);
    }
}

TEST(TypePlanTest, TextsBeyondOneMebibyteGoInSeveralRequests) {
    // 400000 Cyrillic letters are 800000 bytes; 700000 are 1.4 MB.
    const std::u32string fits = repeated(U"я", 400000);
    EXPECT_EQ(typePieces(fits, 0).size(), 1u);
    const std::u32string large = repeated(U"я👍🏽", 200000);
    const auto pieces = typePieces(large, 0);
    EXPECT_EQ(pieces.size(), 2u);
    expectSound(large, 0, pieces);
    // A "character" of more than 1 MiB (a letter under 600000 accents) is
    // cut between code points rather than refused or lost.
    const std::u32string heavy = U"a" + repeated(U"\u0301", 600000) + U"b";
    const auto cut = typePieces(heavy, 0);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut.back().to, heavy.size());
    for (const auto &piece : cut) {
        EXPECT_LE(vestrel::encodeUtf8(heavy, piece.from, piece.to - piece.from)
                      .size(),
                  vestrel::maxTextBytes);
    }
}

TEST(TypePlanTest, PauseForDelay) {
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0}, {1, 10}, {9, 10}, {10, 10}, {12, 12}, {10000, 10000}};
    for (const auto &[delay, pause] : cases) {
        EXPECT_EQ(pauseForDelay(delay), pause) << delay;
    }
}

} // namespace
} // namespace vestrelctl
