// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "inserterfixture.h"

namespace vestrel::testing {
namespace {

constexpr uint32_t backSpace = 0xff08;
constexpr uint32_t ctrl = 1U << 2;

ChordList chords(std::vector<Chord> list) {
    return ChordList{std::move(list), {}};
}

const ChordList tabReturn = chords({{0xff09, 0}, {0xff0d, 0}});
const ChordList ctrlA = chords({{'a', ctrl}, {backSpace, 0}});

class InserterKeysTest : public InserterTest {
protected:
    const KeyReport &lastReport() const { return port.keyReports.back(); }
};

// A fresh inserter for each case of a table.
struct World {
    World() { tracker.focusIn("f1", 0, false); }
    int32_t focus() const { return tracker.number; }

    FakePort port;
    FocusTracker tracker{41};
    Inserter inserter{tracker, port};
};

TEST_F(InserterKeysTest, SendsEveryChordInOrderAndReportsTheCount) {
    const auto result = inserter.keys(focus(), ctrlA);
    EXPECT_FALSE(result.invalid);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.sent, 2);
    EXPECT_EQ(takeCalls(), (Calls{"keys f1 97/4 65288/0", "reportKeys"}));
    const auto &r = lastReport();
    EXPECT_EQ(r.number, focus());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.chords, 2);
    EXPECT_FALSE(r.secret);
    EXPECT_FALSE(r.invalidArgs);
}

TEST_F(InserterKeysTest, RefusalsSendNothing) {
    struct Case {
        const char *name;
        std::function<void(World &)> arrange;
        int32_t number; // offset from the current focus number
        ChordList request;
        int32_t code;
    };
    const Case cases[] = {
        {"stale number", [](World &) {}, 1, tabReturn, 2},
        {"focus lost", [](World &t) { t.tracker.focusOut("f1"); }, 0, tabReturn,
         3},
        {"host says no focus", [](World &t) { t.port.focus = false; }, 0,
         tabReturn, 3},
        {"input method off",
         [](World &t) { t.tracker.kindsChanged("f1", 0, true); }, 0, tabReturn,
         3},
        {"paced job",
         [](World &t) {
             ASSERT_EQ(t.inserter.commit(t.focus(), "abcdef", 2, 100).code, 1);
         },
         0, tabReturn, 4},
        {"busy beats stale",
         [](World &t) {
             ASSERT_EQ(t.inserter.commit(t.focus(), "abcdef", 2, 100).code, 1);
         },
         1, tabReturn, 4},
        {"modifier on a route that drops it",
         [](World &t) { t.port.modifiersCarried = false; }, 0, ctrlA, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        World t;
        c.arrange(t);
        t.port.calls.clear();
        const auto result = t.inserter.keys(t.focus() + c.number, c.request);
        EXPECT_FALSE(result.invalid);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.sent, 0);
        EXPECT_EQ(t.port.calls, Calls{"reportKeys"});
        EXPECT_EQ(t.port.keyReports.back().code, c.code);
        EXPECT_EQ(t.port.keyReports.back().chords, 2);
    }
}

TEST_F(InserterKeysTest, BareKeysPassARouteThatDropsModifiers) {
    port.modifiersCarried = false;
    EXPECT_EQ(inserter.keys(focus(), tabReturn).code, 0);
    EXPECT_EQ(takeCalls(), (Calls{"keys f1 65289/0 65293/0", "reportKeys"}));
}

TEST_F(InserterKeysTest, InvalidRequestsAreRefusedWhole) {
    const struct {
        ChordList request;
        std::string message;
    } cases[] = {
        {ChordList{{{'a', 0}}, "нет такой клавиши: «Retrun»"},
         "нет такой клавиши: «Retrun»"},
        {chords({}), "пустой список клавиш"},
        {chords(std::vector<Chord>(257, Chord{'a', 0})),
         "больше 256 сочетаний"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const auto result = inserter.keys(focus(), c.request);
        EXPECT_TRUE(result.invalid);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.sent, 0);
        EXPECT_EQ(takeCalls(), Calls{"reportKeys"});
        EXPECT_TRUE(lastReport().invalidArgs);
        EXPECT_EQ(lastReport().number, focus());
    }
    // Checked before the job: an invalid request is invalid while one runs.
    ASSERT_EQ(inserter.commit(focus(), "abcdef", 2, 100).code, 1);
    EXPECT_TRUE(inserter.keys(focus(), chords({})).invalid);
}

TEST_F(InserterKeysTest, TheLongestRequestPasses) {
    const auto result =
        inserter.keys(focus(), chords(std::vector<Chord>(256, Chord{'a', 0})));
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.sent, 256);
}

TEST_F(InserterKeysTest, SentKeyEndTheUndoTicketAndRefusedOnesDoNot) {
    port.undoApp = true;
    port.text = Surround{true, "", 0, 0};
    ASSERT_EQ(inserter.commit(focus(), "Hi", 0, 0).code, 0);
    inserter.surroundUpdated("f1", Surround{true, "Hi", 2, 2});
    port.text = Surround{true, "Hi", 2, 2};
    ASSERT_EQ(inserter.undoCheck(focus()), 0);

    EXPECT_EQ(inserter.keys(focus() + 1, tabReturn).code, 2);
    EXPECT_EQ(inserter.undoCheck(focus()), 0);

    ASSERT_EQ(inserter.keys(focus(), tabReturn).code, 0);
    EXPECT_FALSE(inserter.ticket.live);
    EXPECT_EQ(inserter.ticket.reason, expiredByKey);
    ASSERT_EQ(port.ticketReports.size(), 1u);
    EXPECT_EQ(port.ticketReports[0].kind, ticketEventExpiry);
    EXPECT_EQ(port.ticketReports[0].reason, expiredByKey);
    EXPECT_EQ(inserter.undoCheck(focus()), 6);
}

TEST_F(InserterKeysTest, SecretFieldsTakeKeysAndTheReportSaysSecret) {
    tracker.kindsChanged("f1", 1U << 0, false);
    const auto result = inserter.keys(tracker.number, tabReturn);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.sent, 2);
    EXPECT_TRUE(lastReport().secret);
}

TEST_F(InserterKeysTest, ReportsShowKeysOnlyOfTheFieldTheyWentToBeforeAnyText) {
    const struct {
        const char *name;
        std::function<void(World &)> arrange;
        const char *reporter;
        bool shows;
    } cases[] = {
        {"no keys yet", [](World &) {}, "f1", false},
        {"keys sent", [](World &t) { t.inserter.keys(t.focus(), tabReturn); },
         "f1", true},
        {"another field's report",
         [](World &t) { t.inserter.keys(t.focus(), tabReturn); }, "f2", false},
        {"keys refused",
         [](World &t) { t.inserter.keys(t.focus() + 1, tabReturn); }, "f1",
         false},
        {"a text after the keys",
         [](World &t) {
             t.inserter.keys(t.focus(), tabReturn);
             ASSERT_EQ(t.inserter.commit(t.focus(), "x", 0, 0).code, 0);
         },
         "f1", false},
        {"a refused text after the keys",
         [](World &t) {
             t.inserter.keys(t.focus(), tabReturn);
             ASSERT_EQ(t.inserter.commit(t.focus() + 1, "x", 0, 0).code, 2);
         },
         "f1", true},
        {"keys after a text",
         [](World &t) {
             ASSERT_EQ(t.inserter.commit(t.focus(), "x", 0, 0).code, 0);
             t.inserter.keys(t.focus(), tabReturn);
         },
         "f1", true},
        {"focus moved on",
         [](World &t) {
             t.inserter.keys(t.focus(), tabReturn);
             t.tracker.focusOut("f1");
             t.tracker.focusIn("f2", 0, false);
         },
         "f1", false},
        {"focus lost",
         [](World &t) {
             t.inserter.keys(t.focus(), tabReturn);
             t.tracker.focusOut("f1");
         },
         "f1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        World t;
        c.arrange(t);
        EXPECT_EQ(t.inserter.showsKeys(c.reporter), c.shows);
    }
}

} // namespace
} // namespace vestrel::testing
