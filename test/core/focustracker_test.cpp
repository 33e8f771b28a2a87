// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "focustracker.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace vestrel {
namespace {

using Told = std::tuple<int32_t, bool, uint32_t>;

// The numbers run from 1 to 2147483647 and wrap to 1 rather than overflowing. A value outside that
// range, zero or negative, also gives 1, so a bad number is repaired on the next step.
TEST(NextId, WrapsAndRepairs) {
    EXPECT_EQ(nextId(1), 2);
    EXPECT_EQ(nextId(2147483646), 2147483647);
    EXPECT_EQ(nextId(2147483647), 1);
    EXPECT_EQ(nextId(0), 1);
    EXPECT_EQ(nextId(-5), 1);
    EXPECT_EQ(nextId(INT32_MIN), 1);
}

// The whole uint32_t range folds into 1..2147483647. The expected values agree with the remainder
// by 2147483647 plus one: 4294967294 is twice that divisor, leaving 0 and so 1, while 4294967295
// leaves 1 and so 2.
TEST(FirstNumber, StaysInRange) {
    EXPECT_EQ(firstNumber(0), 1);
    EXPECT_EQ(firstNumber(1), 2);
    EXPECT_EQ(firstNumber(2147483646), 2147483647);
    EXPECT_EQ(firstNumber(2147483647), 1);
    EXPECT_EQ(firstNumber(4294967294), 1);
    EXPECT_EQ(firstNumber(4294967295), 2);
}

// A tracker that records what its callback is told.
class FocusTrackerTest : public testing::Test {
protected:
    // Replaces the tracker but leaves told as it is, so a test that restarts midway has to drain
    // the earlier records itself.
    void start(int32_t seed) {
        tracker = std::make_unique<FocusTracker>(seed);
        tracker->onFocus = [this](int32_t n, bool live, uint32_t kinds) {
            told.emplace_back(n, live, kinds);
        };
    }
    void SetUp() override { start(100); }

    // Empties the list while returning it, so each check sees just the calls made since the
    // previous one. Tests also call it and drop the result to discard the setup's calls.
    std::vector<Told> takeTold() { return std::exchange(told, {}); }

    std::unique_ptr<FocusTracker> tracker;
    std::vector<Told> told;
};

TEST_F(FocusTrackerTest, Seed) {
    // Seeds below 1 become 1 and others are kept unchanged. The first element names std::pair so
    // that the type of the braced list can be deduced.
    for (auto [seed, first] :
         {std::pair{0, 1}, {-3, 1}, {7, 7}, {2147483647, 2147483647}}) {
        FocusTracker t(seed);
        EXPECT_EQ(t.number, first);
        EXPECT_FALSE(t.focused);
        EXPECT_FALSE(t.disabled);
        EXPECT_TRUE(t.fieldId.empty());
        EXPECT_EQ(t.kinds, 0u);
        EXPECT_FALSE(t.onFocus);
    }
    start(7);
    tracker->focusIn("a", 0, false);
    // The seed itself is never told here: the first focus-in steps from 7 to 8 before calling
    // back.
    EXPECT_EQ(takeTold(), (std::vector<Told>{{8, true, 0}}));
}

TEST_F(FocusTrackerTest, WrapsOnFocusIn) {
    start(2147483647);
    tracker->focusIn("a", 0, false);
    EXPECT_EQ(tracker->number, 1);
}

TEST_F(FocusTrackerTest, RepeatedFocusInOfSameFieldIsQuiet) {
    tracker->focusIn("a", 0x8, false);
    tracker->focusIn("a", 0x8, false);
    EXPECT_EQ(takeTold(), (std::vector<Told>{{101, true, 0x8}}));
}

TEST_F(FocusTrackerTest, FocusInOutIn) {
    tracker->focusIn("a", 0, false);
    tracker->focusOut("a");
    // Focus loss keeps the field id and the number. Coming back to the same field still takes a
    // new number, 102.
    EXPECT_EQ(tracker->fieldId, "a");
    EXPECT_FALSE(tracker->focused);
    tracker->focusIn("a", 0, false);
    EXPECT_EQ(
        takeTold(),
        (std::vector<Told>{{101, true, 0}, {101, false, 0}, {102, true, 0}}));
}

TEST_F(FocusTrackerTest, MoveToAnotherFieldTellsTwice) {
    tracker->focusIn("a", 0, false);
    takeTold();
    tracker->focusOut("a");
    tracker->focusIn("b", 0x1, false);
    EXPECT_EQ(takeTold(),
              (std::vector<Told>{{101, false, 0}, {102, true, 0x1}}));
    EXPECT_EQ(tracker->fieldId, "b");
}

TEST_F(FocusTrackerTest, FocusInWithoutFocusOutMovesOn) {
    tracker->focusIn("a", 0, false);
    tracker->focusIn("b", 0, false);
    // With no focus-out between them, no call with live false comes first. The listener can tell
    // the fields apart by the number alone, as live is true both times.
    EXPECT_EQ(takeTold(), (std::vector<Told>{{101, true, 0}, {102, true, 0}}));
}

TEST_F(FocusTrackerTest, SameFieldFocusInTransitions) {
    // Each case repeats focus-in on a field already focused as 101 with kinds 0. New kinds on a
    // live field take a new number, while disabling keeps 101 and just turns live false.
    const struct {
        const char *name;
        uint32_t kinds;
        bool disabled;
        std::vector<Told> expected;
    } cases[] = {
        {"newKinds", 0x4, false, {{102, true, 0x4}}},
        {"disableOn", 0x0, true, {{101, false, 0x0}}},
        {"sameState", 0x0, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        start(100);
        tracker->focusIn("a", 0, false);
        takeTold();
        tracker->focusIn("a", c.kinds, c.disabled);
        EXPECT_EQ(takeTold(), c.expected);
        EXPECT_EQ(tracker->disabled, c.disabled);
        EXPECT_EQ(tracker->kinds, c.kinds);
    }
}

TEST_F(FocusTrackerTest, DisabledFieldAndItsReenabling) {
    tracker->focusIn("a", 0, true);
    // The field has focus, yet it isn't live while disabled. Enabling it again takes a new number,
    // whether through kindsChanged or a repeated focus-in.
    EXPECT_FALSE(tracker->live());
    tracker->kindsChanged("a", 0, false);
    EXPECT_EQ(takeTold(), (std::vector<Told>{{101, false, 0}, {102, true, 0}}));
    // Focus-in of the same field turning the input method back on.
    tracker->focusIn("a", 0, true);
    tracker->focusIn("a", 0, false);
    EXPECT_EQ(takeTold(), (std::vector<Told>{{102, false, 0}, {103, true, 0}}));
}

TEST_F(FocusTrackerTest, CapabilityChanges) {
    tracker->focusIn("a", 0x8, false);
    takeTold();
    tracker->kindsChanged("a", 0x8, true);
    EXPECT_EQ(takeTold(), (std::vector<Told>{{101, false, 0x8}}));
    tracker->kindsChanged("a", 0x8, true);
    EXPECT_EQ(takeTold(), std::vector<Told>{});
    // Field "b" isn't the remembered one, so its change is dropped and the kinds of "a" stay.
    tracker->kindsChanged("b", 0x1, false);
    EXPECT_EQ(takeTold(), std::vector<Told>{});
    EXPECT_EQ(tracker->kinds, 0x8u);
}

TEST_F(FocusTrackerTest, CapabilityChangeAfterFocusLoss) {
    tracker->focusIn("a", 0, false);
    tracker->focusOut("a");
    takeTold();
    // The id outlives the focus loss, so the change still matches. It moves the number to 102
    // although live stays false.
    tracker->kindsChanged("a", 0x20, false);
    EXPECT_EQ(takeTold(), (std::vector<Told>{{102, false, 0x20}}));
    EXPECT_EQ(tracker->kinds, 0x20u);
}

TEST_F(FocusTrackerTest, Destruction) {
    tracker->focusIn("a", 0x41, false);
    takeTold();
    tracker->destroyed("b");
    EXPECT_EQ(takeTold(), std::vector<Told>{});
    tracker->destroyed("a");
    // Destroying the remembered field takes a new number as well as clearing the state, and the
    // callback gets the cleared kinds, 0 instead of 0x41.
    EXPECT_EQ(takeTold(), (std::vector<Told>{{102, false, 0}}));
    EXPECT_TRUE(tracker->fieldId.empty());
    EXPECT_EQ(tracker->kinds, 0u);
    EXPECT_FALSE(tracker->focused);
    // Nothing remembered: an empty id matches nothing.
    tracker->destroyed("");
    tracker->kindsChanged("", 0x1, false);
    EXPECT_EQ(takeTold(), std::vector<Told>{});
    EXPECT_EQ(tracker->number, 102);
}

TEST_F(FocusTrackerTest, DestroyedAfterFocusLossStillMovesOn) {
    tracker->focusIn("a", 0, true);
    tracker->focusOut("a");
    takeTold();
    tracker->destroyed("a");
    EXPECT_EQ(tracker->number, 102);
    EXPECT_FALSE(tracker->disabled);
    // Not live before nor after, but the number moved on.
    EXPECT_EQ(takeTold(), (std::vector<Told>{{102, false, 0}}));
}

TEST_F(FocusTrackerTest, QuietFocusOuts) {
    tracker->focusIn("a", 0, false);
    takeTold();
    tracker->focusOut("b");
    EXPECT_TRUE(tracker->focused);
    tracker->focusOut("a");
    takeTold();
    // The second focus-out changes neither the number nor live, so there is nothing to tell.
    tracker->focusOut("a");
    EXPECT_EQ(takeTold(), std::vector<Told>{});
}

TEST_F(FocusTrackerTest, FocusOutOfDisabledFieldIsQuiet) {
    tracker->focusIn("a", 0, true);
    takeTold();
    // Live was already false because the field is disabled, and focus loss doesn't move the
    // number.
    tracker->focusOut("a");
    EXPECT_EQ(takeTold(), std::vector<Told>{});
}

TEST_F(FocusTrackerTest, EventsWithoutCallbackOnlyChangeState) {
    FocusTracker t(5);
    t.focusIn("a", 0x4, false);
    t.focusOut("a");
    t.destroyed("a");
    // Focus-in moves 5 to 6, focus-out keeps 6 and destruction moves it to 7, all with onFocus
    // unset.
    EXPECT_EQ(t.number, 7);
}

} // namespace
} // namespace vestrel
