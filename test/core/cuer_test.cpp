// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cuer.h"
#include "fakeports.h"

#include <gtest/gtest.h>

namespace vestrel::testing {
namespace {

// Checks the validation of the three cue texts, then runs whole cues against recording fakes. The
// fixture tests arrange panels and focus, call the cuer and compare the lines the fake port
// collected, so the order of panel writes, timer changes and reports is tested along with the
// outcome. Time moves only when a test advances the clock or fires the timer. Lines pile up until
// they are taken, so a test clears those of its setup before it checks a later step.
TEST(CuerValidate, FirstFailureWins) {
    const std::string long201(201, 'x');
    // 200 two-byte letters make 400 bytes and still pass, which shows that the limit counts code
    // points and not bytes.
    const std::string cyrillic200 = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) {
            s += "\xD0\x96";
        }
        return s;
    }();
    // The fields are judged one after another: a line break in up is reported before an overlong
    // pre, and an overlong up before a line break in pre. The 801 stray continuation bytes read as
    // one code point each, so they are too long as well.
    const struct {
        std::string up, pre, down, message;
    } cases[] = {
        {"", "", "", "пусты up и pre"},
        {"", "", "down", "пусты up и pre"},
        {"", "x", "", ""},
        {"x", "", "", ""},
        {std::string(200, 'x'), "", "", ""},
        {cyrillic200, cyrillic200, cyrillic200, ""},
        {long201, "", "", "поле длиннее 200 кодовых точек"},
        {"x", "", long201, "поле длиннее 200 кодовых точек"},
        {cyrillic200 + "\xD0\x96", "", "", "поле длиннее 200 кодовых точек"},
        {std::string(801, '\x80'), "", "", "поле длиннее 200 кодовых точек"},
        {"x", "", "a\rb", "перевод строки"},
        {"x\n", long201, "", "перевод строки"},
        {"x", "a\nb", long201, "перевод строки"},
        {long201, "a\n", "", "поле длиннее 200 кодовых точек"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Cuer::validate(c.up, c.pre, c.down), c.message)
            << c.up.size() << "/" << c.pre.size() << "/" << c.down.size();
    }
}

// A cuer on a tracker focused on field A; fields A and B have free panels.
class CuerTest : public ::testing::Test {
public:
    // The expiry calls back into this fixture's cuer, as a real timer would. Both panels have to
    // be found before a cue can be shown on them.
    CuerTest() {
        port.timer.onExpiry = [this] { cuer.onTimer(); };
        port.panels["A"].found = true;
        port.panels["B"].found = true;
        tracker.focusIn("A", 0, false);
    }

    // Leaves an empty list behind, so the next check sees just the calls made since this one.
    Calls takeCalls() { return std::exchange(port.calls, {}); }
    // Reads the clock when called: at 1000000000 it gives "arm 1003000000". A test that advances
    // the clock has to ask again.
    std::string armIn3s() {
        return "arm " + std::to_string(port.timer.clock + 3000000);
    }
    // Looking up an erased id puts a default entry back into the map.
    PanelState &panel(const std::string &id) { return port.panels[id]; }
    void expectPanel(const std::string &id, const std::string &up,
                     const std::string &pre, const std::string &down) {
        EXPECT_EQ(panel(id).auxUp, up);
        EXPECT_EQ(panel(id).preedit, pre);
        EXPECT_EQ(panel(id).auxDown, down);
    }
    // Puts a cue up as the starting point of a test and drops its calls. The assertion leaves only
    // this helper when it fails, so the test itself goes on.
    void show(const std::string &up, const std::string &pre,
              const std::string &down) {
        ASSERT_EQ(cuer.cue(up, pre, down).code, 0);
        takeCalls();
    }

    // The cuer holds pointers to the port and the tracker, so it is declared after them and
    // destroyed before them.
    FakeCuePort port;
    FocusTracker tracker{1};
    Cuer cuer{&tracker, &port};
};

TEST_F(CuerTest, ShowOnAFreePanel) {
    const std::string arm = armIn3s();
    const auto result = cuer.cue("up", "pre", "down");
    EXPECT_FALSE(result.invalid);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(takeCalls(),
              (Calls{"show A up=up pre=pre down=down", arm, "shown"}));
    EXPECT_TRUE(cuer.active);
    EXPECT_EQ(cuer.fieldId, "A");
    EXPECT_EQ(cuer.ourPre, "pre");
}

// A slot left out of the line was not written at all; one written empty would appear as "up=".
TEST_F(CuerTest, EmptySlotsOfAFreePanelAreNotWritten) {
    cuer.cue("", "pre", "");
    EXPECT_EQ(takeCalls().front(), "show A pre=pre");
}

// One occupied slot is enough to refuse, even auxDown, for which this cue has no text.
TEST_F(CuerTest, OccupiedPanelRefusesAndStaysUntouched) {
    const struct {
        const char *name;
        PanelState occupied;
    } cases[] = {
        {"candidates", {true, "", "", "", false, 1}},
        {"clientPreedit", {true, "", "", "", true, 0}},
        {"auxUp", {true, "IM", "", "", false, 0}},
        {"preedit", {true, "", "ni", "", false, 0}},
        {"auxDownAlone", {true, "", "", "hint", false, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel("A") = c.occupied;
        // All the cases refuse with the same code, and a repeated refusal is not logged, so the
        // memory of the last one is cleared.
        cuer.lastRefusal = -1;
        EXPECT_EQ(cuer.cue("up", "pre", "").code, 4);
        EXPECT_EQ(takeCalls(), (Calls{"refused 4"}));
        expectPanel("A", c.occupied.auxUp, c.occupied.preedit,
                    c.occupied.auxDown);
        EXPECT_FALSE(cuer.active);
    }
}

TEST_F(CuerTest, RepeatedRefusalsAreLoggedOnce) {
    panel("A").candidates = 5;
    cuer.cue("x", "", "");
    cuer.cue("x", "", "");
    EXPECT_EQ(takeCalls(), (Calls{"refused 4"}));
    // A different refusal in between makes the first one count as new: 4, then 3, then 4 again are
    // all logged.
    tracker.focusOut("A");
    cuer.cue("x", "", "");
    tracker.focusIn("A", 0, false);
    cuer.cue("x", "", "");
    EXPECT_EQ(takeCalls(), (Calls{"refused 3", "refused 4"}));
}

TEST_F(CuerTest, NoUsableField) {
    const struct {
        const char *name;
        std::function<void(CuerTest &)> arrange;
    } cases[] = {
        {"notFocused", [](CuerTest &t) { t.tracker.focusOut("A"); }},
        {"disabled", [](CuerTest &t) { t.tracker.kindsChanged("A", 0, true); }},
        {"noFieldId", [](CuerTest &t) { t.tracker.fieldId.clear(); }},
        {"panelUnreachable", [](CuerTest &t) { t.port.panels.erase("A"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case arranged: the erased panel, the lost or disabled focus and
        // the cleared field id. The new cue shown next also lets the same refusal be logged again.
        port.panels["A"] = PanelState{true, "", "", "", false, 0};
        tracker.focusIn("A", 0, false);
        tracker.fieldId = "A";
        show("up", "", "");
        c.arrange(*this);
        EXPECT_EQ(cuer.cue("new", "", "").code, 3);
        // The shown cue stays as it was.
        EXPECT_EQ(takeCalls(), (Calls{"refused 3"}));
        EXPECT_TRUE(cuer.active);
        EXPECT_EQ(cuer.ourUp, "up");
        // Ends the cue without a take-down, so the next case starts from none.
        cuer.forget();
        takeCalls();
    }
}

TEST_F(CuerTest, InvalidTextsChangeNothing) {
    show("up", "", "");
    const auto result = cuer.cue("", "", "x");
    EXPECT_TRUE(result.invalid);
    EXPECT_EQ(result.message, "пусты up и pre");
    // The code stays 0 for invalid texts, so a caller has to look at the invalid flag first.
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_EQ(cuer.ourUp, "up");
}

// One second later the deadline moves from 1003000000 to 1004000000; nothing is written and no
// second "shown" is reported.
TEST_F(CuerTest, SameCueTwiceOnlyMovesTheTimeOut) {
    cuer.cue("up", "pre", "");
    takeCalls();
    port.timer.advance(1000000);
    const std::string arm = armIn3s();
    EXPECT_EQ(cuer.cue("up", "pre", "").code, 0);
    EXPECT_EQ(takeCalls(), (Calls{arm}));
}

// Up is the same and is left out, while pre and down are written empty to clear them.
TEST_F(CuerTest, UpdateRewritesOnlyChangedSlots) {
    show("A", "B", "C");
    EXPECT_EQ(cuer.cue("A", "", "").code, 0);
    EXPECT_EQ(takeCalls(), (Calls{"show A pre= down=", armIn3s()}));
    expectPanel("A", "A", "", "");
}

// A slot that holds other text than ours means a takeover, even when the same cue is asked for.
// Our remaining slots are cleared, the foreign preedit stays, and the take-down is reported before
// the refusal.
TEST_F(CuerTest, PanelTakenOverByTheInputMethod) {
    show("up", "pre", "down");
    panel("A").preedit = "nihao";
    EXPECT_EQ(cuer.cue("up", "pre", "down").code, 4);
    EXPECT_EQ(takeCalls(),
              (Calls{"show A up= down=", "disarm", "down 8", "refused 4"}));
    expectPanel("A", "", "nihao", "");
    EXPECT_FALSE(cuer.active);
}

// Here our own slot is intact, yet candidates or a client preedit alone count as a takeover.
TEST_F(CuerTest, CandidatesOrClientPreeditTakeThePanelOver) {
    for (bool candidates : {true, false}) {
        show("up", "", "");
        if (candidates) {
            panel("A").candidates = 3;
        } else {
            panel("A").clientPreedit = true;
        }
        EXPECT_EQ(cuer.cue("up", "", "").code, 4);
        EXPECT_EQ(takeCalls(),
                  (Calls{"show A up=", "disarm", "down 8", "refused 4"}));
        panel("A") = PanelState{true, "", "", "", false, 0};
    }
}

// An empty slot has no other owner, so it is filled again; pre still matches and is not rewritten.
TEST_F(CuerTest, EmptiedSlotIsNotTakenOver) {
    show("up", "pre", "");
    panel("A").auxUp.clear();
    EXPECT_EQ(cuer.cue("up", "pre", "").code, 0);
    EXPECT_EQ(takeCalls(), (Calls{"show A up=up", armIn3s()}));
}

// The old field is cleared before the new one is written. Our down was empty, so the text found
// there in A is not ours to clear.
TEST_F(CuerTest, CueMovesToAnotherField) {
    show("up", "pre", "");
    panel("A").auxDown = "theirs";
    tracker.focusOut("A");
    tracker.focusIn("B", 0, false);
    const std::string arm = armIn3s();
    EXPECT_EQ(cuer.cue("up2", "", "").code, 0);
    EXPECT_EQ(takeCalls(), (Calls{"show A up= pre=", "disarm", "down 7",
                                  "show B up=up2", arm, "shown"}));
    expectPanel("A", "", "", "theirs");
    expectPanel("B", "up2", "", "");
    EXPECT_EQ(cuer.fieldId, "B");
}

// The cue leaves A even though B then refuses it, so nothing is shown anywhere.
TEST_F(CuerTest, CueMovedToAnOccupiedField) {
    show("up", "", "");
    panel("B").candidates = 2;
    tracker.focusIn("B", 0, false);
    EXPECT_EQ(cuer.cue("up", "", "").code, 4);
    EXPECT_EQ(takeCalls(),
              (Calls{"show A up=", "disarm", "down 7", "refused 4"}));
}

TEST_F(CuerTest, TimeOutClearsOnlyOurSlots) {
    show("up", "pre", "down");
    panel("A").auxDown = "theirs";
    // Advancing runs no expiry; fire then sets the clock to the deadline itself, one microsecond
    // on.
    port.timer.advance(2999999);
    EXPECT_TRUE(cuer.active);
    ASSERT_TRUE(port.timer.fire());
    EXPECT_EQ(port.timer.clock, 1000000000u + 3000000u);
    EXPECT_EQ(takeCalls(), (Calls{"show A up= pre=", "disarm", "down 2"}));
    expectPanel("A", "", "", "theirs");
    EXPECT_FALSE(cuer.active);
    EXPECT_TRUE(cuer.ourUp.empty());
}

// Every way to end a cue makes the same calls and differs only in the reason reported. Each also
// resets the remembered refusal, and doing it twice adds nothing.
TEST_F(CuerTest, TakeDowns) {
    const struct {
        const char *name;
        std::function<void(Cuer &)> event;
        std::string report;
    } cases[] = {
        {"off", [](Cuer &c) { EXPECT_EQ(c.off(), 0); }, "down 1"},
        {"insertion", [](Cuer &c) { c.drop(3); }, "down 3"},
        {"focusLost", [](Cuer &c) { c.focusLost("A"); }, "down 4"},
        {"ownerChanged", [](Cuer &c) { c.drop(5); }, "down 5"},
        {"loopEnding", [](Cuer &c) { c.drop(6); }, "down 6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        show("up", "", "down");
        cuer.lastRefusal = 3;
        c.event(cuer);
        EXPECT_EQ(takeCalls(), (Calls{"show A up= down=", "disarm", c.report}));
        EXPECT_FALSE(cuer.active);
        EXPECT_EQ(cuer.lastRefusal, -1);
        // Nothing more to take down.
        c.event(cuer);
        EXPECT_TRUE(takeCalls().empty());
    }
}

TEST_F(CuerTest, FocusLossOfAnotherFieldKeepsTheCue) {
    show("up", "", "");
    cuer.focusLost("B");
    cuer.destroyed("B");
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_TRUE(cuer.active);
}

// Neither a panel write nor a "down" report follows, since the field is gone; only the timer is
// stopped.
TEST_F(CuerTest, DestroyedFieldIsForgottenSilently) {
    show("up", "", "");
    cuer.destroyed("A");
    EXPECT_EQ(takeCalls(), (Calls{"disarm"}));
    EXPECT_FALSE(cuer.active);
    EXPECT_EQ(cuer.off(), 0);
    EXPECT_TRUE(takeCalls().empty());
}

// The fake records no write to a missing panel, but the timer and the report must not depend on
// the panel.
TEST_F(CuerTest, TakeDownOfAnUnreachablePanelStillReports) {
    show("up", "", "");
    port.panels.erase("A");
    cuer.drop(5);
    EXPECT_EQ(takeCalls(), (Calls{"disarm", "down 5"}));
    EXPECT_FALSE(cuer.active);
}

TEST_F(CuerTest, ShowAfterTakeDownLogsAgain) {
    show("up", "", "");
    cuer.off();
    EXPECT_EQ(cuer.cue("up", "", "").code, 0);
    const auto calls = takeCalls();
    EXPECT_EQ(calls.back(), "shown");
}

// The successful show between the two refusals makes the second one news. The first is not in the
// list because show drops the calls before it.
TEST_F(CuerTest, RefusalAfterShowIsLoggedAgain) {
    panel("A").candidates = 1;
    cuer.cue("x", "", "");
    panel("A").candidates = 0;
    show("x", "", "");
    panel("A").candidates = 1;
    cuer.cue("x", "", "");
    panel("A").candidates = 0;
    EXPECT_EQ(takeCalls(),
              (Calls{"show A up=", "disarm", "down 8", "refused 4"}));
}

} // namespace
} // namespace vestrel::testing
