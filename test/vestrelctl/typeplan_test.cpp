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

std::string repeated(const std::string &piece, size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The pieces lie end to end over the whole text, each is a request the
// addon takes as it stands and counts as the piece says, and every cut is
// one the addon's chunk 1 makes too.
void expectSound(const std::string &text, int32_t pauseMs,
                 const std::vector<TypePiece> &pieces) {
    const std::u32string decoded = vestrel::decodeUtf8(text);
    const auto cuts = vestrel::chunkEnds(decoded, 1);
    size_t at = 0;
    uint64_t points = 0;
    for (const auto &piece : pieces) {
        ASSERT_EQ(piece.from, at);
        ASSERT_EQ(piece.before, points);
        ASSERT_LT(piece.from, piece.to);
        const std::string bytes =
            text.substr(piece.from, piece.to - piece.from);
        EXPECT_EQ(vestrel::decodeUtf8(bytes).size(), piece.length);
        EXPECT_EQ(vestrel::Inserter::validate(bytes, pauseMs ? 1 : 0, pauseMs),
                  "")
            << "piece " << piece.from << ".." << piece.to;
        at = piece.to;
        points += piece.length;
    }
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(points, decoded.size());
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const uint64_t end = pieces[i].before + pieces[i].length;
        EXPECT_TRUE(std::binary_search(cuts.begin(), cuts.end(), end))
            << "cut at " << end << " splits a character";
    }
}

TEST(TypePlanTest, OneRequestWhenTheAddonTakesItWhole) {
    const std::string text = "Привет 👍🏽\n";
    for (const int32_t pause : {0, 10, 5000}) {
        SCOPED_TRACE(pause);
        const auto pieces = typePieces(text, pause);
        ASSERT_EQ(pieces.size(), 1u);
        expectSound(text, pause, pieces);
    }
    EXPECT_TRUE(typePieces("", 20).empty());
}

TEST(TypePlanTest, PacedTextsGoOnInFurtherJobsOfAtMostSixtySeconds) {
    // With a 10 ms pause a job paces 6001 characters; with 10 s, 7. The
    // thumbs up with its skin tone, e with its accent, CR LF and a flag
    // stay whole.
    const struct {
        int32_t pause;
        std::string character;
        size_t count;
        size_t perJob;
    } cases[] = {
        {10, "a", 6001, 6001},         {10, "a", 6002, 6001},
        {10, "👍🏽", 13000, 6001}, {20, "e\u0301", 3002, 3001},
        {20, "\r\n", 3002, 3001},      {20, "🇩🇪", 3002, 3001},
        {10000, "я", 15, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.pause) + " ms, " + c.character + " " +
                     std::to_string(c.count));
        const std::string text = repeated(c.character, c.count);
        const auto pieces = typePieces(text, c.pause);
        EXPECT_EQ(pieces.size(), (c.count + c.perJob - 1) / c.perJob);
        expectSound(text, c.pause, pieces);
    }
}

TEST(TypePlanTest, TextsBeyondOneMebibyteGoInSeveralRequests) {
    // 400000 Cyrillic letters are 800000 bytes; 700000 are 1.4 MB.
    EXPECT_EQ(typePieces(repeated("я", 400000), 0).size(), 1u);
    const std::string large = repeated("я👍🏽", 200000);
    const auto pieces = typePieces(large, 0);
    EXPECT_EQ(pieces.size(), 2u);
    expectSound(large, 0, pieces);
    // A "character" of more than 1 MiB (a letter under 600000 accents) is
    // cut between code points rather than refused or lost.
    const std::string heavy = "a" + repeated("\u0301", 600000) + "b";
    const auto cut = typePieces(heavy, 0);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut.front().before + cut.front().length, cut.back().before);
    EXPECT_EQ(cut.back().to, heavy.size());
    EXPECT_EQ(cut.back().before + cut.back().length, 600002u);
    for (const auto &piece : cut) {
        EXPECT_LE(piece.to - piece.from, vestrel::maxTextBytes);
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
