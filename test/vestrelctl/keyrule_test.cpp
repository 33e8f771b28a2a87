// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// When the text after forwarded keys may go in.
#include "keyrule.h"

#include <gtest/gtest.h>

namespace vestrelctl {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const Clock::time_point sent{std::chrono::seconds(100)};

SentKeys keysTo(int32_t focus, bool movesFocus = false) {
    return SentKeys{focus, "dbus", sent, movesFocus};
}

InputSignal focusSignal(int32_t focus, bool live) {
    return InputSignal{{}, FocusSignal{focus, live}};
}

TEST(KeyRuleTest, WhatEachSignalTellsOfTheKeys) {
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
    const KeyWaits waits{100, 20, 1000};
    const struct {
        const char *name;
        bool movesFocus;
        KeySign last;
        int lastMs; // after the keys went
        int endMs;
    } cases[] = {
        {"no sign: what a key that changes nothing costs", false, KeySign::none,
         0, 100},
        {"the field showed them", false, KeySign::shown, 8, 28},
        {"a Tab shown: its focus move is waited for", true, KeySign::shown, 8,
         108},
        {"the focus left: the next field is waited for", true,
         KeySign::focusLeft, 30, 130},
        {"the next field has it", true, KeySign::focusCame, 45, 65},
        {"signs that never stop", false, KeySign::shown, 995, 1000},
        {"a focus that never comes", true, KeySign::focusLeft, 950, 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(waitEnd(keysTo(7, c.movesFocus), c.last,
                          sent + milliseconds(c.lastMs), waits),
                  sent + milliseconds(c.endMs));
    }
}

TEST(KeyRuleTest, TabsMoveTheFocusWithOrWithoutModifiers) {
    for (const char *chord : {"Tab", "shift+Tab", "ctrl+Tab", "ISO_Left_Tab"}) {
        EXPECT_TRUE(movesFocus(chord)) << chord;
    }
    for (const char *chord : {"BackSpace", "Return", "ctrl+a", "Escape"}) {
        EXPECT_FALSE(movesFocus(chord)) << chord;
    }
}

TEST(KeyRuleTest, OnlyXimKeepsKeysInOrderWithText) {
    EXPECT_TRUE(keysKeepOrder("xim"));
    for (const char *frontend : {"dbus", "wayland", "wayland_v2", "ibus", ""}) {
        EXPECT_FALSE(keysKeepOrder(frontend)) << frontend;
    }
}

} // namespace
} // namespace vestrelctl
