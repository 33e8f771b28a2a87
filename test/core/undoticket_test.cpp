// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inserterfixture.h"
#include "textrules.h"
#include "utf8.h"

namespace vestrel::testing {
namespace {

// A field of an undo application that holds "Hi " before the cursor.
class UndoTicketTest : public InserterTest {
protected:
    // Positions in a Surround count code points, cursor first and anchor second; equal values mean
    // that nothing is selected.
    UndoTicketTest() {
        port.undoApp = true;
        port.text = Surround{true, "Hi ", 3, 3};
    }

    // Inserts "wörld" in one piece and lets the application report it.
    void insertAndConfirm() {
        // Tests call this helper in loops, and the round before left "Hi wörld" in the field.
        // Without the reset the next ticket would start at 8 instead of 3 and the update below
        // would find it out of place.
        port.text = Surround{true, "Hi ", 3, 3};
        insert();
        updateField(Surround{true, "Hi wörld", 8, 8});
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(inserter.ticket.confirmed);
    }
    void insert() {
        // A chunk of 0 sends the text in one piece and answers 0; a paced job answers 1 instead
        // and gets no ticket.
        ASSERT_EQ(inserter.commit(focus(), "wörld", 0, 0).code, 0);
        ASSERT_TRUE(inserter.ticket.active);
    }
    // The application reports its text: the port sees it from now on too.
    void updateField(const Surround &s) {
        // undoCheck() reads the text from the port, while surroundUpdated() judges the one it is
        // handed. Both must agree, or a check right after the update would look at the old field.
        port.text = s;
        inserter.surroundUpdated("f1", s);
    }
    // Needs at least one report, since back() on an empty list is undefined; assert the size first
    // where that is in doubt.
    const TicketReport &lastReport() const { return port.ticketReports.back(); }
    // An expired ticket stays active but is no longer live, which is why the check at the end
    // answers 6 and not the 2 of a field without a ticket. firstMisplaced is the number of the
    // update that found the text out of place, counted from 1, or 0 when an event ended the
    // ticket.
    void expectExpired(int32_t reason, int32_t firstMisplaced) {
        EXPECT_TRUE(inserter.ticket.active);
        EXPECT_FALSE(inserter.ticket.live);
        EXPECT_EQ(inserter.ticket.reason, reason);
        EXPECT_EQ(inserter.ticket.firstMisplaced, firstMisplaced);
        // Exactly one report is allowed, so tests that loop have to clear the list before each
        // round.
        ASSERT_EQ(port.ticketReports.size(), 1u);
        const auto &r = lastReport();
        EXPECT_EQ(r.kind, 1);
        EXPECT_EQ(r.reason, reason);
        EXPECT_EQ(r.firstMisplaced, firstMisplaced);
        EXPECT_EQ(r.insertion, inserter.ticket.insertion);
        EXPECT_EQ(r.number, inserter.ticket.number);
        EXPECT_EQ(inserter.undoCheck(focus()), 6);
    }
};

// No update is sent here, so the ticket is live but not yet confirmed. Start and length count code
// points: "Hi " gives 3, and "wörld" gives 5 although it takes 6 bytes.
TEST_F(UndoTicketTest, TicketIsMadeFromTheFieldBeforeTheInsertion) {
    insert();
    const auto &t = inserter.ticket;
    EXPECT_TRUE(t.live);
    EXPECT_FALSE(t.confirmed);
    EXPECT_EQ(t.insertion, 1);
    EXPECT_EQ(t.number, focus());
    EXPECT_EQ(t.fieldId, "f1");
    EXPECT_EQ(t.start, 3u);
    EXPECT_EQ(t.length, 5u);
    EXPECT_EQ(markBeforeOf(t), markOf(U"Hi ", 0, 3));
    EXPECT_EQ(t.markText, markOf(decodeUtf8("wörld"), 0, 5));
    EXPECT_EQ(t.madeAt, static_cast<int64_t>(port.timer.clock));
}

// The insertion replaces a selection, so the ticket starts at the smaller of cursor and anchor: 4
// and 9 give 4 in either order. An invalid field, or a cursor at 7 in a text of 3, falls back to 0
// as if nothing stood before it. "дом" is 6 bytes long but gives 3.
TEST_F(UndoTicketTest, StartOfTheTicket) {
    const struct {
        const char *name;
        Surround before;
        uint64_t start;
    } cases[] = {
        {"selectionStart", {true, "0123456789ab", 4, 9}, 4},
        {"anchorFirst", {true, "0123456789ab", 9, 4}, 4},
        {"notValid", {false, "", 0, 0}, 0},
        {"cursorBeyondText", {true, "abc", 7, 7}, 0},
        {"codePointsNotBytes", {true, "дом", 3, 3}, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        port.text = c.before;
        insert();
        EXPECT_EQ(inserter.ticket.start, c.start);
        // A start of 0 leaves no code points to mark, so the mark must equal that of an empty
        // text.
        if (c.start == 0) {
            EXPECT_EQ(markBeforeOf(inserter.ticket), markOf(U"", 0, 0));
        }
    }
}

TEST_F(UndoTicketTest, NoTicketWhereItCannotBeKept) {
    const struct {
        const char *name;
        bool undoApp;
        uint32_t kinds;
        int32_t chunk;
    } cases[] = {
        {"notAnUndoApplication", false, 0, 0},
        {"secretField", true, 0x001, 0},
        {"pacedJob", true, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        port.undoApp = c.undoApp;
        // Focus is set before focus() is read, so the commit carries the number that is current
        // for these kinds.
        tracker.focusIn("f1", c.kinds, false);
        inserter.commit(focus(), "wörld", c.chunk, 10);
        // Ends the paced job; while it ran, undoCheck() would answer 4 for busy and hide the 2 for
        // no ticket.
        inserter.stop();
        EXPECT_FALSE(inserter.ticket.active);
        EXPECT_EQ(inserter.undoCheck(focus()), 2);
    }
}

TEST_F(UndoTicketTest, AcceptedCommitDropsTheTicketRefusedOneKeepsIt) {
    insertAndConfirm();
    // A number that is not the current one gets the commit refused before it touches the ticket.
    inserter.commit(focus() + 1, "x", 0, 0);
    EXPECT_TRUE(inserter.ticket.confirmed);
    // With this off the accepted commit makes no ticket of its own, so an inactive ticket proves
    // that the old one was dropped. The drop is silent: no report is made.
    port.undoApp = false;
    inserter.commit(focus(), "x", 0, 0);
    EXPECT_FALSE(inserter.ticket.active);
    EXPECT_TRUE(port.ticketReports.empty());
}

TEST_F(UndoTicketTest, WaitingThenConfirmed) {
    insert();
    EXPECT_EQ(inserter.undoCheck(focus()), 6);
    updateField(Surround{true, "Hi wörld", 8, 8});
    // The update that confirms the ticket is counted as well, so the count starts at 1 here.
    EXPECT_EQ(inserter.ticket.updates, 1);
    EXPECT_EQ(inserter.undoCheck(focus()), 0);
    // Confirmed tickets are checked on every update too.
    updateField(Surround{true, "Hi wörld", 8, 8});
    EXPECT_EQ(inserter.ticket.updates, 2);
    EXPECT_EQ(inserter.undoCheck(focus()), 0);
    EXPECT_TRUE(port.ticketReports.empty());
}

// Codes: 0 in place, 1 invalid or cursor beyond the text, 2 selection, 3 cursor not at start +
// length, 4 other text before, 5 other text in the place itself. Their order shows where two
// apply: "Hi wörld" has 8 code points, so 9 and 9 give 1, but 9 and 8 give 2 because the selection
// is looked at before the range. Text after the cursor does not matter.
TEST_F(UndoTicketTest, PlacementOfTheText) {
    UndoTicket t;
    t.start = 3;
    t.length = 5;
    t.markBefore = markOf(U"Hi ", 0, 3);
    t.markText = markOf(decodeUtf8("wörld"), 0, 5);
    const struct {
        Surround s;
        int32_t code;
    } cases[] = {
        {{true, "Hi wörld", 8, 8}, 0},  {{true, "Hi wörld and more", 8, 8}, 0},
        {{false, "Hi wörld", 8, 8}, 1}, {{true, "Hi wörld", 9, 9}, 1},
        {{true, "Hi wörld", 9, 8}, 2},  {{true, "Hi wörld", 7, 7}, 3},
        {{true, "Ho wörld", 8, 8}, 4},  {{true, "Hi wörlt", 8, 8}, 5},
        {{true, "Hi world", 8, 8}, 5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(placeOf(t, c.s), c.code) << c.s.text << " " << c.s.cursor;
    }
    // With no text seen before the insertion the field must begin with it.
    t.start = 0;
    t.markBefore = markOf(U"", 0, 0);
    EXPECT_EQ(placeOf(t, {true, "wörld", 5, 5}), 0);
    // The cursor should stand at 0 + 5, so 8 already gives 3 before the text is compared.
    EXPECT_EQ(placeOf(t, {true, "Hi wörld", 8, 8}), 3);
}

TEST_F(UndoTicketTest, UpdatesThatExpireTheTicket) {
    const struct {
        Surround s;
        int32_t reason;
    } cases[] = {
        {{false, "", 0, 0}, 1},        {{true, "Hi wörld", 3, 8}, 2},
        {{true, "Hi wörld", 7, 7}, 3}, {{true, "Ho wörld", 8, 8}, 4},
        {{true, "Hi wörlt", 8, 8}, 5},
    };
    // The ticket is still waiting in each round, so one misplaced update is enough to end it, with
    // the code placeOf() gives for that text as the reason. The field goes back to "Hi " first to
    // make the ticket start at 3 again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        port.ticketReports.clear();
        port.text = Surround{true, "Hi ", 3, 3};
        insert();
        updateField(c.s);
        expectExpired(c.reason, 1);
    }
}

TEST_F(UndoTicketTest, ConfirmedTicketExpiresAtTheUpdateThatMovesTheCursor) {
    insertAndConfirm();
    updateField(Surround{true, "Hi wörld", 7, 7});
    // Update 1 confirmed the ticket and update 2 moved the cursor from 8 to 7, hence reason 3 at
    // update 2.
    expectExpired(3, 2);
    // An expired ticket counts and reports no more.
    updateField(Surround{true, "Hi wörld", 8, 8});
    // Still 2: the third update shows the text in place again, yet it neither counts nor brings
    // the ticket back.
    EXPECT_EQ(inserter.ticket.updates, 2);
    EXPECT_EQ(port.ticketReports.size(), 1u);
}

// A field that answers late: after a paced job its report of the last
// chunk comes again once the next one-piece insertion has been made.
class LateFieldTest : public UndoTicketTest {
protected:
    void runJobThenInsert() {
        // Seven code points in chunks of at most 4 make "one " and "two". The first goes out with
        // the commit, the second when the timer fires, so a single firing must finish the job.
        ASSERT_EQ(inserter.commit(focus(), "one two", 4, 10).code, 1);
        updateField(Surround{true, "Hi one ", 7, 7});
        ASSERT_TRUE(port.timer.fire());
        ASSERT_FALSE(inserter.running);
        // The insertion that follows takes its start from this state: cursor 10, so the text is in
        // place with the cursor at 10 + 5 = 15.
        updateField(lastChunk);
        insert();
    }
    const Surround lastChunk{true, "Hi one two", 10, 10};
    const Surround inPlace{true, "Hi one twowörld", 15, 15};
};

TEST_F(LateFieldTest, ReportOfTheFieldBeforeTheInsertionIsWaitedOut) {
    runJobThenInsert();
    // Judged by place alone this would expire the ticket, since the cursor is at 10 and not 15. It
    // equals the field the ticket was made from, so it is passed over, though it still counts as
    // an update: the total below is 2.
    updateField(lastChunk);
    EXPECT_TRUE(inserter.ticket.live);
    EXPECT_FALSE(inserter.ticket.confirmed);
    EXPECT_EQ(inserter.undoCheck(focus()), 6);
    updateField(inPlace);
    EXPECT_EQ(inserter.undoCheck(focus()), 0);
    EXPECT_EQ(inserter.ticket.updates, 2);
    EXPECT_TRUE(port.ticketReports.empty());
}

// Only the very state the ticket was made from is known to be older than
// the insertion; any other late report may be news, and no late report
// ever confirms.
TEST_F(LateFieldTest, OtherLateReportsExpireTheTicket) {
    // Each row differs from the field before the insertion in one respect or more. "tw0" ends in a
    // zero: length and cursor are the same, so comparing those alone would wrongly wait. It gets
    // reason 3, not 4, because the cursor at 10 instead of 15 is noticed first.
    const struct {
        const char *name;
        Surround late;
        int32_t reason;
    } cases[] = {
        {"earlierChunk", {true, "Hi one ", 7, 7}, 3},
        {"olderCursor", {true, "Hi one two", 7, 7}, 3},
        {"selection", {true, "Hi one two", 7, 10}, 2},
        {"sameCursorOtherText", {true, "Hi one tw0", 10, 10}, 3},
        {"notValid", {false, "", 0, 0}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        port.ticketReports.clear();
        // The round before ended with the inserted text in the field; the job must start from "Hi
        // " again for its chunks to match the fixed states.
        port.text = Surround{true, "Hi ", 3, 3};
        runJobThenInsert();
        updateField(c.late);
        expectExpired(c.reason, 1);
        // The text is now where it belongs, but an expired ticket is not revived.
        updateField(inPlace);
        EXPECT_EQ(inserter.undoCheck(focus()), 6);
    }
}

// The whole field counts, before the cursor and after it.
TEST_F(UndoTicketTest, OnlyTheWholeFieldFromBeforeIsWaitedOut) {
    // The text goes into the middle of "Hi there", so the cursor belongs at 8. Each late report
    // has it at 3 and would expire the ticket with reason 3 unless it is waited out. "Hi where"
    // and "Hi there!" differ only after the cursor, which a look at the text before it would miss.
    const struct {
        const char *name;
        Surround late;
        bool waited;
    } cases[] = {
        {"same", {true, "Hi there", 3, 3}, true},
        {"otherTextAfter", {true, "Hi where", 3, 3}, false},
        {"otherTextBefore", {true, "Ho there", 3, 3}, false},
        {"longer", {true, "Hi there!", 3, 3}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        port.ticketReports.clear();
        port.text = Surround{true, "Hi there", 3, 3};
        insert();
        updateField(c.late);
        if (c.waited) {
            EXPECT_TRUE(inserter.ticket.live);
            EXPECT_TRUE(port.ticketReports.empty());
        } else {
            expectExpired(3, 1);
        }
    }
}

// A field focused a moment ago may not have reported when the first text
// goes in: the insertion was placed at the start of an empty field, and
// only that field's late report is waited out.
TEST_F(UndoTicketTest, FirstReportOfAFieldThatHadNotReported) {
    // A default Surround is not valid, so the ticket starts at 0 and expects the cursor at 5. The
    // valid empty report is waited out although the port never showed it. "Hi" with the cursor at
    // 0 is no empty field and gets reason 3.
    const struct {
        const char *name;
        Surround late;
        bool waited;
        int32_t reason;
    } cases[] = {
        {"empty", {true, "", 0, 0}, true, 0},
        {"notEmpty", {true, "Hi", 0, 0}, false, 3},
        {"selection", {true, "Hi", 0, 2}, false, 2},
        {"notValid", {false, "", 0, 0}, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        port.ticketReports.clear();
        port.text = Surround();
        insert();
        updateField(c.late);
        if (!c.waited) {
            expectExpired(c.reason, 1);
            continue;
        }
        EXPECT_TRUE(inserter.ticket.live);
        EXPECT_TRUE(port.ticketReports.empty());
        EXPECT_EQ(inserter.undoCheck(focus()), 6);
        updateField(Surround{true, "wörld", 5, 5});
        EXPECT_EQ(inserter.undoCheck(focus()), 0);
    }
}

// The same report that a waiting ticket passes over ends a confirmed one: once update 1 has shown
// the text, the cursor at 10 instead of 15 counts as misplaced, at update 2.
TEST_F(LateFieldTest, ConfirmedTicketExpiresWhenTheFieldGoesBack) {
    runJobThenInsert();
    updateField(inPlace);
    ASSERT_TRUE(inserter.ticket.confirmed);
    // Newer than the update that showed the text: the text is gone.
    updateField(lastChunk);
    expectExpired(3, 2);
}

// The events go to the inserter alone. Tracker and port still hold the focus on "f1", so
// undoCheck() gets past its answers 2 and 3 and reports 6 for the expired ticket.
TEST_F(UndoTicketTest, EventsThatExpireTheTicket) {
    const struct {
        const char *name;
        std::function<void(Inserter &)> event;
        int32_t reason;
    } cases[] = {
        {"keyPress", [](Inserter &i) { i.keyEvent("f1", false, false); }, 6},
        {"focusLost", [](Inserter &i) { i.focusLost("f1"); }, 7},
        {"reset", [](Inserter &i) { i.resetEvent("f1"); }, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        port.ticketReports.clear();
        insertAndConfirm();
        c.event(inserter);
        expectExpired(c.reason, 0);
        c.event(inserter); // a ticket expires once
        EXPECT_EQ(port.ticketReports.size(), 1u);
    }
}

TEST_F(UndoTicketTest, EventsThatLeaveTheTicketAlone) {
    insertAndConfirm();
    inserter.keyEvent("f1", true, false);  // release
    inserter.keyEvent("f1", false, true);  // modifier
    inserter.keyEvent("f2", false, false); // another field
    inserter.resetEvent("f2");
    inserter.focusLost("f2");
    // This selection would give reason 2 if it were taken for the ticket's own field; the count of
    // 1 shows that it was not even looked at.
    inserter.surroundUpdated("f2", Surround{true, "x", 0, 1});
    EXPECT_TRUE(inserter.ticket.live);
    EXPECT_EQ(inserter.ticket.updates, 1);
    EXPECT_TRUE(port.ticketReports.empty());
}

TEST_F(UndoTicketTest, KeyToUpdateLatency) {
    insertAndConfirm();
    port.timer.advance(100);
    inserter.keyEvent("f1", true, false);
    inserter.keyEvent("f1", false, true);
    // 0 means that no key press is waiting to be timed; releases and modifiers must not start the
    // clock.
    EXPECT_EQ(inserter.ticket.keyAt, 0);
    EXPECT_TRUE(port.ticketReports.empty());
    // The press expires the ticket and is timed all the same: expiry
    // first, latency on the update.
    inserter.keyEvent("f1", false, false);
    port.timer.advance(500);
    inserter.keyEvent("f1", false, false); // only the first is timed
    port.timer.advance(1330);
    updateField(Surround{true, "Hi wörldx", 9, 9});
    ASSERT_EQ(port.ticketReports.size(), 2u);
    EXPECT_EQ(port.ticketReports[0].kind, 1);
    EXPECT_EQ(port.ticketReports[0].reason, 6);
    const auto &r = lastReport();
    EXPECT_EQ(r.kind, 2);
    // Measured from the first press: 500 + 1330 = 1830. Had the second press restarted the clock,
    // this would be 1330.
    EXPECT_EQ(r.latencyUs, 1830);
    EXPECT_EQ(r.insertion, inserter.ticket.insertion);
    EXPECT_EQ(r.number, inserter.ticket.number);
    EXPECT_EQ(r.code, 0);
    // Cleared with the report, otherwise the next press would not be taken as a first one.
    EXPECT_EQ(inserter.ticket.keyAt, 0);

    // The next press is timed afresh.
    port.timer.advance(10);
    // The ticket has expired already, so this press adds no second expiry report, only the latency
    // of 250 on the update.
    inserter.keyEvent("f1", false, false);
    port.timer.advance(250);
    updateField(Surround{true, "Hi wörldxy", 10, 10});
    ASSERT_EQ(port.ticketReports.size(), 3u);
    EXPECT_EQ(port.ticketReports[2].kind, 2);
    EXPECT_EQ(port.ticketReports[2].latencyUs, 250);
}

// The limit is inclusive: 60000000 microseconds, one minute, still passes and one more does not.
// Age is applied by undoCheck() itself, so the ticket expires when it is asked about and not when
// the minute ends.
TEST_F(UndoTicketTest, AgeLimit) {
    insertAndConfirm();
    port.timer.advance(60000000);
    EXPECT_EQ(inserter.undoCheck(focus()), 0);
    port.timer.advance(1);
    EXPECT_EQ(inserter.undoCheck(focus()), 6);
    EXPECT_EQ(inserter.ticket.reason, 8);
    ASSERT_EQ(port.ticketReports.size(), 1u);
    EXPECT_EQ(lastReport().reason, 8);
}

// A wrong number (2) and a lost focus (3) are answered before the age is looked at, so a ticket
// past its limit stays live through both checks.
TEST_F(UndoTicketTest, AgeIsNotAppliedBeforeTheFocusChecks) {
    insertAndConfirm();
    port.timer.advance(60000001);
    EXPECT_EQ(inserter.undoCheck(focus() + 1), 2);
    port.focus = false;
    EXPECT_EQ(inserter.undoCheck(focus()), 3);
    EXPECT_TRUE(inserter.ticket.live);
}

TEST_F(UndoTicketTest, CheckCodes) {
    insertAndConfirm();
    EXPECT_EQ(inserter.undoCheck(focus() + 1), 2);
    // Disabling the field answers 3 even though the number passed in is read afresh.
    tracker.kindsChanged("f1", 0, true);
    EXPECT_EQ(inserter.undoCheck(focus()), 3);
    tracker.kindsChanged("f1", 0, false);
    // Re-enabling moved the number on: the ticket's number is stale now.
    EXPECT_EQ(inserter.undoCheck(inserter.ticket.number), 2);
}

// The inserter is not told of the focus change, so the ticket does not expire; the numbers alone
// refuse it. The old one is no longer the focus, and the new one is not the ticket's.
TEST_F(UndoTicketTest, FocusAwayAndBackMakesTheNumberStale) {
    insertAndConfirm();
    const int32_t number = focus();
    tracker.focusIn("f2", 0, false);
    tracker.focusIn("f1", 0, false);
    EXPECT_EQ(inserter.undoCheck(number), 2);
    EXPECT_EQ(inserter.undoCheck(focus()), 2);
}

TEST_F(UndoTicketTest, AnotherFieldWithTheSameNumberIsRefused) {
    insertAndConfirm();
    // Set directly instead of through focusIn(), which keeps the number as it was. Only the
    // comparison of field ids can refuse this.
    tracker.fieldId = "f2";
    EXPECT_EQ(inserter.undoCheck(focus()), 2);
}

TEST_F(UndoTicketTest, HostSaysNoFocus) {
    insertAndConfirm();
    // The tracker still has the field in focus; the port is asked as well and can refuse on its
    // own.
    port.focus = false;
    EXPECT_EQ(inserter.undoCheck(focus()), 3);
}

TEST_F(UndoTicketTest, OutOfPlaceCheckDoesNotExpire) {
    insertAndConfirm();
    // A check that finds the cursor at 2 instead of 8 answers 6 for now. Only a reported update
    // may expire the ticket, so it passes again once the port shows the text in place.
    port.text = Surround{true, "Hi wörld", 2, 2}; // no update reported yet
    EXPECT_EQ(inserter.undoCheck(focus()), 6);
    EXPECT_TRUE(inserter.ticket.live);
    port.text = Surround{true, "Hi wörld", 8, 8};
    EXPECT_EQ(inserter.undoCheck(focus()), 0);
}

TEST_F(UndoTicketTest, FieldWithoutSurroundingTextNeverConfirms) {
    // A ticket is made even here, with start 0, but an invalid update can never show the text, so
    // the first one ends it with reason 1.
    port.text = Surround();
    insert();
    EXPECT_EQ(inserter.undoCheck(focus()), 6);
    updateField(Surround());
    expectExpired(1, 1);
}

TEST_F(UndoTicketTest, RunningJobAnswersBusy) {
    insertAndConfirm();
    port.undoApp = false;
    // Six code points in chunks of 2 leave work for the timer, which is never fired here, so both
    // calls below meet a running job.
    ASSERT_EQ(inserter.commit(focus(), "abcdef", 2, 10).code, 1);
    EXPECT_EQ(inserter.undoCheck(focus()), 4);
    EXPECT_EQ(inserter.undo(focus(), "wörld", "world").code, 4);
}

TEST_F(UndoTicketTest, UndoReplacesTheInsertion) {
    insertAndConfirm();
    // Empties the list of calls, so that the comparison below sees only those of the undo.
    takeCalls();
    const std::string replacement = "world \xF0\x9F\x8C\x8D";
    const auto result = inserter.undo(focus(), "wörld", replacement);
    EXPECT_FALSE(result.invalid);
    EXPECT_EQ(result.code, 0);
    // The order matters: the old text is deleted before the new one goes in, and the report
    // follows both. The delete counts 5 code points, not the 6 bytes of "wörld".
    EXPECT_EQ(takeCalls(), (Calls{"delete f1 5", "commit f1 " + replacement,
                                  "reportTicket"}));
    const auto &r = lastReport();
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.number, focus());
    EXPECT_EQ(r.insertion, 1);
    EXPECT_EQ(r.updates, 1);
    EXPECT_FALSE(inserter.ticket.active);

    // The replacement itself cannot be undone.
    updateField(Surround{true, "Hi " + replacement, 10, 10});
    // The undo commits its text without making a ticket, so the answer is 2 and the refusal is
    // only reported. The cursor at 10 above is 3 + 7, the emoji being one code point.
    EXPECT_EQ(inserter.undo(focus(), replacement, "x").code, 2);
    EXPECT_EQ(takeCalls(), (Calls{"reportTicket"}));
}

// Emptiness is tested before size, as the row with both shows. "world" has the length of "wörld"
// and is refused by its content, "wörl" already by its length.
TEST_F(UndoTicketTest, UndoRefusals) {
    const struct {
        const char *name;
        std::string inserted;
        std::string replacement;
        bool invalid;
        std::string message;
        int32_t code;
    } cases[] = {
        {"emptyReplacement", "wörld", "", true, "пустой текст", -1},
        {"emptyInserted", "", "x", true, "пустой текст", -1},
        {"emptyWinsOverLarge", std::string(1048577, 'a'), "", true,
         "пустой текст", -1},
        {"largeReplacement", "wörld", std::string(1048577, 'a'), true,
         "текст больше 1 МиБ", -1},
        {"otherTextSameLength", "world", "x", false, "", 2},
        {"otherLength", "wörl", "x", false, "", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        insertAndConfirm();
        takeCalls();
        const auto result = inserter.undo(focus(), c.inserted, c.replacement);
        EXPECT_EQ(result.invalid, c.invalid);
        EXPECT_EQ(result.message, c.message);
        // Invalid input is told apart by the flag and leaves the result's code at 0; only the
        // report carries -1.
        EXPECT_EQ(result.code, c.invalid ? 0 : c.code);
        EXPECT_EQ(takeCalls(), (Calls{"reportTicket"}));
        EXPECT_EQ(lastReport().kind, 0);
        EXPECT_EQ(lastReport().code, c.code);
        // A refusal uses nothing up: the ticket stays confirmed, and the undo after the loop
        // relies on the one left by the last row.
        EXPECT_EQ(inserter.undoCheck(focus()), 0);
    }
    // Exactly 1 MiB is accepted.
    EXPECT_EQ(inserter.undo(focus(), "wörld", std::string(1048576, 'a')).code,
              0);
}

// No delete or commit may go out while the place of the text is unknown. The ticket stays live, so
// a later update can still confirm it.
TEST_F(UndoTicketTest, UndoOfAWaitingTicketIsRefused) {
    insert();
    takeCalls();
    EXPECT_EQ(inserter.undo(focus(), "wörld", "world").code, 6);
    EXPECT_EQ(takeCalls(), (Calls{"reportTicket"}));
    EXPECT_TRUE(inserter.ticket.live);
}

} // namespace
} // namespace vestrel::testing
