// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// When the text after forwarded keys may go in.
#include "keyrule.h"

#include <gtest/gtest.h>

namespace vestrelctl {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A fixed instant keeps the results independent of the real clock. The expected ends are computed
// from it, so its own value does not matter.
const Clock::time_point sent{std::chrono::seconds(100)};

SentKey keysTo(int32_t focus) {
    return SentKey{focus, "dbus", sent};
}

// The first member is left at its default, so the cases differ in the signal they carry and
// nothing else.
InputSignal focusSignal(int32_t focus, bool live) {
    return InputSignal{{}, FocusSignal{focus, live}};
}

TEST(KeyRuleTest, WhatEachSignalTellsOfTheKeys) {
    // The keys went to field 7. A report that keys were shown counts only under that number, while
    // a focus loss counts under any number tried here, 6 included. Gaining focus is a sign for
    // field 8 but not for 7 itself.
    const struct {
        const char *name;
        InputSignal signal;
        KeySign sign;
    } cases[] = {
        {"the field showed them", InputSignal{{}, KeysShownSignal{7}},
         KeySign::shown},
        {"a report under another number", InputSignal{{}, KeysShownSignal{8}},
         KeySign::none},
        {"the focus left the field", focusSignal(7, false), KeySign::focusLeft},
        {"the focus left another", focusSignal(6, false), KeySign::focusLeft},
        {"the next field gained it", focusSignal(8, true), KeySign::focusCame},
        {"the field itself gained it", focusSignal(7, true), KeySign::none},
        {"a paced job's progress", InputSignal{{}, CommittedSignal{3, 1, 2, 4}},
         KeySign::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(signOf(c.signal, keysTo(7)), c.sign);
    }
}

TEST(KeyRuleTest, TheWaitEndsSoonAfterTheLastSignAndIsBounded) {
    // A row's end is the time of its last sign plus one of the first three waits, cut off at the
    // fourth. A shown BackSpace ends at 8 + 20 = 28, a shown Tab at 8 + 500 = 508, and a lost
    // focus at 30 + 100 = 130. Signs at 995 and 950 would give 1015 and 1050, so both end at 1000.
    const KeyWaits waits{100, 500, 20, 1000};
    enum Keys { escape, backSpace, tab };
    const struct {
        const char *name;
        Keys keys;
        KeySign last;
        int lastMs; // after the keys went
        // Also counted from when the keys went, not from the last sign.
        int endMs;
    } cases[] = {
        {"no sign of a key that may change nothing", escape, KeySign::none, 0,
         100},
        {"no sign yet of a key that changes the field", backSpace,
         KeySign::none, 0, 500},
        {"the field showed them", backSpace, KeySign::shown, 8, 28},
        {"a Tab shown: its focus move is waited for", tab, KeySign::shown, 8,
         508},
        {"the focus left: the next field is waited for", tab,
         KeySign::focusLeft, 30, 130},
        {"the next field has it", tab, KeySign::focusCame, 45, 65},
        {"signs that never stop", escape, KeySign::shown, 995, 1000},
        {"a focus that never comes", tab, KeySign::focusLeft, 950, 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first flag says the keys change the field, the second that they move the focus.
        // Escape has neither, BackSpace the first, and Tab both.
        const SentKey keys{7, "dbus", sent, c.keys != escape, c.keys == tab};
        EXPECT_EQ(waitEnd(keys, c.last, sent + milliseconds(c.lastMs), waits),
                  sent + milliseconds(c.endMs));
    }
}

// Modifiers do not hide the key: ctrl+BackSpace is judged like BackSpace and shift+Tab like Tab.
// The Tab chords count as changing the field as well as moving the focus.
TEST(KeyRuleTest, WhichKeysChangeAFieldAndWhichMoveTheFocus) {
    const struct {
        const char *chord;
        bool changes;
        bool moves;
    } cases[] = {
        {"Tab", true, true},
        {"shift+Tab", true, true},
        {"ISO_Left_Tab", true, true},
        {"BackSpace", true, false},
        {"ctrl+BackSpace", true, false},
        {"Delete", true, false},
        {"Return", false, false},
        {"Escape", false, false},
        {"ctrl+a", false, false},
        {"Right", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chord);
        EXPECT_EQ(changesField(c.chord), c.changes);
        EXPECT_EQ(movesFocus(c.chord), c.moves);
    }
}

// An empty frontend name gets the cautious answer too, the same as a frontend that does not keep
// the order.
TEST(KeyRuleTest, OnlyXimKeepsKeysInOrderWithText) {
    EXPECT_TRUE(keysKeepOrder("xim"));
    for (const char *frontend : {"dbus", "wayland", "wayland_v2", "ibus", ""}) {
        EXPECT_FALSE(keysKeepOrder(frontend)) << frontend;
    }
}

} // namespace
} // namespace vestrelctl
