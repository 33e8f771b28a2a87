// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inserterfixture.h"
#include "kinds.h"

namespace vestrel::testing {
namespace {

std::string letters(size_t n) {
    return std::string(n, 'a');
}

TEST(InserterValidate, OrderAndBoundaries) {
    const struct {
        std::string text;
        int32_t chunk;
        int32_t pause;
        std::string message;
    } cases[] = {
        {"", -1, 0, "пустой текст"},
        {"", 0, 100, "пустой текст"},
        {letters(1048576), 0, 0, ""},
        {letters(1048577), 0, 0, "текст больше 1 МиБ"},
        {letters(1048577), -1, 9, "текст больше 1 МиБ"},
        {"a", -1, 100, "chunk меньше 0"},
        {"a", -1, 9, "chunk меньше 0"},
        {"a", 0, 0, ""},
        {"a", 0, -5, ""},
        {"a", 0, 10001, ""},
        {"a", 1, 9, "pause_ms вне 10…10000"},
        {"a", 1, 10001, "pause_ms вне 10…10000"},
        {"a", 5, 10, ""},
        {"a", 5, 10000, ""},
        {letters(7), 1, 10000, ""},
        {letters(8), 1, 10000, "задание дольше 60 с"},
        {letters(6001), 1, 10, ""},
        {letters(6002), 1, 10, "задание дольше 60 с"},
        // Chunks, not code points, count: joined sequences stay whole.
        {"a\xCC\x81"
         "b\xCC\x81"
         "c\xCC\x81"
         "d\xCC\x81"
         "e\xCC\x81"
         "f\xCC\x81"
         "g\xCC\x81"
         "h\xCC\x81",
         1, 10000, "задание дольше 60 с"},
        {"a\xCC\x81\xCC\x81"
         "b"
         "c"
         "d"
         "e"
         "f"
         "g",
         1, 10000, ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Inserter::validate(c.text, c.chunk, c.pause), c.message)
            << c.text.size() << " bytes, chunk " << c.chunk << ", pause "
            << c.pause;
    }
}

TEST(InserterValidate, SizeLimitCountsBytesNotCodePoints) {
    std::string cyrillic;
    while (cyrillic.size() + 2 <= 1048576) {
        cyrillic += "\xD0\x96";
    }
    EXPECT_EQ(Inserter::validate(cyrillic, 0, 0), "");
    EXPECT_EQ(Inserter::validate(cyrillic + "\xD0\x96", 0, 0),
              "текст больше 1 МиБ");
}

TEST_F(InserterTest, OnePieceCommit) {
    const auto result = inserter.commit(focus(), "hello", 0, 0);
    EXPECT_FALSE(result.invalid);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.job, 0);
    EXPECT_EQ(result.delivered, 5);
    EXPECT_EQ(takeCalls(), (Calls{"commit f1 hello", "reportCommit"}));
    const auto &r = port.commitReports.at(0);
    EXPECT_EQ(r.number, focus());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.delivered, 5);
    EXPECT_EQ(r.total, 5);
    EXPECT_EQ(r.chunksDone, 1);
    EXPECT_EQ(r.chunksTotal, 1);
    EXPECT_FALSE(inserter.running);
}

TEST_F(InserterTest, TextNoLongerThanChunkGoesAtOnce) {
    const auto result = inserter.commit(focus(), "abcd", 4, 100);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(takeCalls(), (Calls{"commit f1 abcd", "reportCommit"}));
}

TEST_F(InserterTest, PacedCommitStartsAJob) {
    const auto result = inserter.commit(focus(), "abcdefghij", 4, 100);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.job, 1);
    EXPECT_EQ(result.delivered, 4);
    EXPECT_EQ(takeCalls(),
              (Calls{"commit f1 abcd",
                     "arm " + std::to_string(port.timer.clock + 100000)}));
    EXPECT_TRUE(inserter.running);
    EXPECT_EQ(inserter.ends, (std::vector<uint64_t>{4, 8, 10}));
    EXPECT_EQ(inserter.jobNumber, focus());
}

TEST_F(InserterTest, RefusalsCommitNothing) {
    const struct {
        const char *name;
        std::function<void(InserterTest &)> arrange;
        int32_t numberOffset;
        int32_t code;
    } cases[] = {
        {"staleNumber", [](InserterTest &) {}, -1, 2},
        {"staleWithoutFocus", [](InserterTest &t) { t.tracker.focusOut("f1"); },
         -1, 2},
        {"notFocused", [](InserterTest &t) { t.tracker.focusOut("f1"); }, 0, 3},
        {"disabled",
         [](InserterTest &t) { t.tracker.kindsChanged("f1", 0, true); }, 0, 3},
        {"hostSaysNoFocus", [](InserterTest &t) { t.port.focus = false; }, 0,
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        port = FakePort();
        tracker.focusIn("f1", 0, false);
        c.arrange(*this);
        const auto result =
            inserter.commit(focus() + c.numberOffset, "hello", 0, 0);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.job, 0);
        EXPECT_EQ(result.delivered, 0);
        EXPECT_EQ(port.calls, (Calls{"reportCommit"}));
        EXPECT_EQ(port.commitReports.at(0).code, c.code);
        EXPECT_EQ(port.commitReports.at(0).delivered, 0);
        tracker.destroyed("f1");
    }
}

TEST_F(InserterTest, RefusalReportsSecretField) {
    tracker.focusIn("f1", kindsOf(1ULL << 3), false);
    inserter.commit(focus() + 1, "hunter2", 0, 0);
    EXPECT_TRUE(port.commitReports.at(0).secret);
    EXPECT_EQ(port.commitReports.at(0).code, 2);
}

TEST_F(InserterTest, BusyWinsOverStaleNumberButNotOverInvalid) {
    inserter.commit(focus(), "abcdefghij", 4, 100);
    const uint64_t deadline = *port.timer.pending;
    takeCalls();
    tracker.focusOut("f1");

    const auto busy = inserter.commit(focus() - 7, "x", 0, 0);
    EXPECT_FALSE(busy.invalid);
    EXPECT_EQ(busy.code, 4);

    const auto invalid = inserter.commit(7, "", 0, 0);
    EXPECT_TRUE(invalid.invalid);
    EXPECT_EQ(invalid.message, "пустой текст");
    EXPECT_EQ(invalid.code, 0);

    EXPECT_EQ(takeCalls(), (Calls{"reportCommit", "reportCommit"}));
    EXPECT_EQ(port.commitReports.at(0).code, 4);
    const auto &r = port.commitReports.at(1);
    EXPECT_TRUE(r.invalidArgs);
    EXPECT_EQ(r.number, 7);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.job, 0);
    EXPECT_EQ(r.total, 0);
    // The running job and its timing are untouched.
    EXPECT_TRUE(inserter.running);
    EXPECT_EQ(port.timer.pending, deadline);
}

TEST_F(InserterTest, SecretFieldGetsTheTextInOnePiece) {
    tracker.focusIn("f1", kindsOf(1ULL << 36), false);
    port.undoApp = true;
    const auto result = inserter.commit(focus(), "secret words", 3, 100);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.delivered, 12);
    EXPECT_EQ(takeCalls(), (Calls{"commit f1 secret words", "reportCommit"}));
    EXPECT_TRUE(port.commitReports.at(0).secret);
    EXPECT_FALSE(inserter.ticket.active);
}

TEST_F(InserterTest, OnePieceCommitPassesMalformedBytesThrough) {
    const std::string malformed = "a\xC3"
                                  "A\x80\xFF\xE2";
    inserter.commit(focus(), malformed, 0, 0);
    EXPECT_EQ(port.commits, (std::vector<std::string>{malformed}));
    EXPECT_EQ(port.commitReports.at(0).total, 5);
}

TEST_F(InserterTest, PacedChunksGiveBackValidTextByteForByte) {
    const std::string text =
        "Привет, 世界! 👩🏽‍💻 e\xCC\x81 🇩🇪🇫🇷 "
        "done\r\n";
    const auto result = inserter.commit(focus(), text, 3, 10);
    ASSERT_EQ(result.code, 1);
    while (port.timer.fire()) {
    }
    std::string joined;
    for (const auto &chunk : port.commits) {
        joined += chunk;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GT(port.commits.size(), 5u);
}

TEST_F(InserterTest, JobIdsWrap) {
    inserter.lastJob = 2147483647;
    const auto result = inserter.commit(focus(), "abcdef", 3, 10);
    EXPECT_EQ(result.job, 1);
}

} // namespace
} // namespace vestrel::testing
