// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inserterfixture.h"

namespace vestrel::testing {
namespace {

class PacedJobTest : public InserterTest {
protected:
    // Starts "abcdefghij" as chunks ending at 4, 8 and 10, 100 ms apart.
    void startJob() {
        const auto result = inserter.commit(focus(), "abcdefghij", 4, 100);
        ASSERT_EQ(result.code, 1);
        job = result.job;
        takeCalls();
    }
    std::string arm(uint64_t at) { return "arm " + std::to_string(at); }
    std::string committed(int32_t code, int32_t delivered) {
        return "committed " + std::to_string(job) + " " + std::to_string(code) +
               " " + std::to_string(delivered) + " 10";
    }

    int32_t job = 0;
};

TEST_F(PacedJobTest, ThreeChunksEndToEnd) {
    const uint64_t start = port.timer.clock;
    startJob();
    EXPECT_EQ(port.timer.pending, start + 100000);

    port.timer.advance(2000);
    ASSERT_TRUE(port.timer.fire(300));
    // The pause runs from the end of one chunk to the next deadline.
    const uint64_t second = port.timer.clock;
    EXPECT_EQ(takeCalls(),
              (Calls{"commit f1 efgh", committed(1, 8), arm(second + 100000)}));
    EXPECT_TRUE(port.commitReports.empty());

    ASSERT_TRUE(port.timer.fire(850));
    EXPECT_EQ(takeCalls(), (Calls{"commit f1 ij", "disarm", committed(0, 10),
                                  "reportCommit"}));
    EXPECT_FALSE(inserter.running);
    EXPECT_TRUE(inserter.text.empty());
    EXPECT_TRUE(inserter.ends.empty());

    ASSERT_EQ(port.commitReports.size(), 1u);
    const auto &r = port.commitReports[0];
    EXPECT_EQ(r.number, focus());
    EXPECT_EQ(r.job, job);
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(r.secret);
    EXPECT_EQ(r.delivered, 10);
    EXPECT_EQ(r.total, 10);
    EXPECT_EQ(r.chunksDone, 3);
    EXPECT_EQ(r.chunksTotal, 3);
    EXPECT_EQ(r.maxLateUs, 850);
}

TEST_F(PacedJobTest, TwoChunksSendNoProgressSignal) {
    const auto result = inserter.commit(focus(), "abcdef", 4, 10);
    job = result.job;
    EXPECT_EQ(result.delivered, 4);
    takeCalls();
    ASSERT_TRUE(port.timer.fire());
    EXPECT_EQ(takeCalls(), (Calls{"commit f1 ef", "disarm",
                                  "committed " + std::to_string(job) + " 0 6 6",
                                  "reportCommit"}));
}

TEST_F(PacedJobTest, EarlyEndings) {
    const struct {
        const char *name;
        std::function<void(PacedJobTest &)> event;
        int32_t status;
    } cases[] = {
        {"focusMoved", [](PacedJobTest &t) { t.moveFocus("f2"); }, 2},
        {"kindsChanged",
         [](PacedJobTest &t) { t.tracker.kindsChanged("f1", 0x8, false); }, 2},
        {"focusLost", [](PacedJobTest &t) { t.tracker.focusOut("f1"); }, 3},
        {"disabled",
         [](PacedJobTest &t) { t.tracker.kindsChanged("f1", 0, true); }, 3},
        {"hostSaysNoFocus", [](PacedJobTest &t) { t.port.focus = false; }, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        port.field = "f1";
        port.focus = true;
        tracker.focusIn("f1", 0, false);
        startJob();
        c.event(*this);
        ASSERT_TRUE(port.timer.fire(40));
        EXPECT_EQ(takeCalls(),
                  (Calls{"disarm", committed(c.status, 4), "reportCommit"}));
        EXPECT_FALSE(inserter.running);
        const auto &r = port.commitReports.back();
        EXPECT_EQ(r.code, c.status);
        EXPECT_EQ(r.chunksDone, 1);
        // The expiry that ends a job is counted too.
        EXPECT_EQ(r.maxLateUs, 40);
        EXPECT_FALSE(port.timer.pending);
    }
}

TEST_F(PacedJobTest, StopEndsARunningJobOnly) {
    inserter.stop();
    EXPECT_TRUE(takeCalls().empty());

    startJob();
    ASSERT_TRUE(port.timer.fire());
    takeCalls();
    inserter.stop();
    EXPECT_EQ(takeCalls(), (Calls{"disarm", committed(5, 8), "reportCommit"}));
    EXPECT_EQ(port.commitReports.back().code, 5);
    inserter.stop();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(PacedJobTest, LateExpiryAfterTheJobDoesNothing) {
    startJob();
    inserter.stop();
    takeCalls();
    inserter.onTimer();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(PacedJobTest, LatenessKeepsTheLargest) {
    startJob();
    ASSERT_TRUE(port.timer.fire(1500));
    ASSERT_TRUE(port.timer.fire(-200)); // early: no lower than before
    EXPECT_EQ(port.commitReports.back().maxLateUs, 1500);

    startJob();
    ASSERT_TRUE(port.timer.fire(-200));
    ASSERT_TRUE(port.timer.fire(-1));
    EXPECT_EQ(port.commitReports.back().maxLateUs, 0);
}

TEST_F(PacedJobTest, KeysAndUpdatesDoNotTouchTheJob) {
    startJob();
    inserter.keyEvent("f1", false, false);
    inserter.resetEvent("f1");
    inserter.surroundUpdated("f1", Surround{true, "abcd", 4, 4});
    while (port.timer.fire()) {
    }
    EXPECT_EQ(port.commits, (std::vector<std::string>{"abcd", "efgh", "ij"}));
    EXPECT_EQ(port.commitReports.back().code, 0);
}

TEST_F(PacedJobTest, SecondCommitDuringTheJobIsRefusedWithoutDisturbingIt) {
    startJob();
    const auto deadline = port.timer.pending;
    EXPECT_EQ(inserter.commit(focus(), "xyz", 0, 0).code, 4);
    EXPECT_EQ(port.timer.pending, deadline);
    EXPECT_EQ(takeCalls(), (Calls{"reportCommit"}));
    while (port.timer.fire()) {
    }
    EXPECT_EQ(port.commits, (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

TEST_F(PacedJobTest, NextJobAfterTheEndGetsANewId) {
    startJob();
    while (port.timer.fire()) {
    }
    const int32_t first = job;
    startJob();
    EXPECT_EQ(job, first + 1);
    EXPECT_EQ(inserter.report.maxLateUs, 0);
    EXPECT_EQ(inserter.report.chunksDone, 1);
}

} // namespace
} // namespace vestrel::testing
