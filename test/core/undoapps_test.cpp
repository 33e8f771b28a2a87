// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "undoapps.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

// The colon belongs to the prefix and case counts: "x11:" passes while "x11" and "X11:" fail. An
// empty display counts as X11 and not as Wayland. Both functions run on each row, so "dbus:" has
// to be refused twice.
TEST(UndoApps, DisplayPrefixes) {
    const struct {
        std::string display;
        bool x11;
        bool wayland;
    } cases[] = {
        {"", true, false},          {"x11", false, false},
        {"x11:", true, false},      {"x11::0", true, false},
        {"X11:", false, false},     {"wayland", false, false},
        {"wayland:", false, true},  {"wayland:wayland-0", false, true},
        {"Wayland:", false, false}, {"dbus:", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(x11Display(c.display), c.x11) << c.display;
        EXPECT_EQ(waylandDisplay(c.display), c.wayland) << c.display;
    }
}

// The program name is compared whole and with its case, so "Telegram-desktop", "xed " and
// "/usr/bin/xed" are refused although a close name passes. The display then decides for each
// program: "xed" passes on X11, Wayland and the empty display, "kate" on Wayland alone. The empty
// display goes with X11 here too, which is why "kate" fails on it and "gedit" does not.
TEST(UndoApps, UndoApplicationTable) {
    const struct {
        std::string program;
        std::string display;
        bool expected;
    } cases[] = {
        {"Telegram", "x11::0", true},
        {"Telegram", "wayland:", true},
        {"Telegram", "", true},
        {"Telegram", "other", false},
        {"telegram", "x11::0", false},
        {"telegram", "wayland:", false},
        {"telegram", "", false},
        {"telegram-desktop", "x11::0", true},
        {"telegram-desktop", "wayland:", true},
        {"telegram-desktop", "", true},
        {"telegram-desktop", "other", false},
        {"Telegram-desktop", "x11::0", false},
        {"telegram-desktop ", "wayland:", false},
        {"kate", "wayland:", true},
        {"kate", "x11::0", false},
        {"kate", "", false},
        {"xed", "x11::0", true},
        {"xed", "", true},
        {"xed", "wayland:", true},
        {"xed", "dbus:", false},
        {"org.kde.kate", "wayland:x", true},
        {"org.kde.kate", "x11:", false},
        {"org.telegram.desktop", "wayland:", true},
        {"org.telegram.desktop", "", false},
        {"gedit", "x11::0", true},
        {"gedit", "", true},
        {"gedit", "wayland:", true},
        {"gedit", "other", false},
        {"Gedit", "x11::0", false},
        {"org.gnome.gedit", "wayland:", false},
        {"mousepad", "x11::0", false},
        {"mousepad", "wayland:", false},
        {"gnome-text-editor", "wayland:", false},
        {"kwrite", "wayland:", false},
        {"kwrite", "x11::0", false},
        {"gnome-text-editor", "x11::0", false},
        {"xed ", "", false},
        {"/usr/bin/xed", "", false},
        {"", "", false},
    };
    for (const auto &c : cases) {
        // Quotes make a trailing space visible when a row such as "xed " fails.
        EXPECT_EQ(undoField(c.program, c.display), c.expected)
            << "'" << c.program << "' on '" << c.display << "'";
    }
}

} // namespace
} // namespace vestrel
