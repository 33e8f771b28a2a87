// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// fcitx5's DebugInfo as doctor reads it: every context line, whatever its
// program's name, and nothing else.
#include "debuginfo.h"

#include <gtest/gtest.h>

namespace vestrelctl {

void PrintTo(const DaemonContext &c, std::ostream *out) {
    *out << "{" << c.program << ", " << c.frontend << ", " << c.focused << "}";
}

namespace {

TEST(DebugInfoTest, ContextsOfEveryGroup) {
    // As fcitx5 5.0.21 writes it: grouped contexts with their capability
    // flags, ungrouped ones without.
    const std::string info =
        "Group [x11::1] has 2 InputContext(s)\n"
        "  IC [a8ffb6efdd3a41bb8dc3da84d2e6fd54] program:xterm frontend:xim "
        "cap:4000000000 focus:1\n"
        "  IC [0123456789abcdef0123456789abcdef] program:Qt Linguist "
        "frontend:dbus cap:12 focus:0\n"
        "Group [wayland:] has 1 InputContext(s)\n"
        "  IC [fedcba9876543210fedcba9876543210] program: frontend:wayland "
        "cap:0 focus:0\n"
        "Input Context without group\n"
        "  IC [00112233445566778899aabbccddeeff] program:gedit "
        "frontend:dbus focus:1\n";
    EXPECT_EQ(daemonContexts(info), (std::vector<DaemonContext>{
                                        {"xterm", "xim", true},
                                        {"Qt Linguist", "dbus", false},
                                        {"", "wayland", false},
                                        {"gedit", "dbus", true},
                                    }));
}

TEST(DebugInfoTest, OtherLinesAreNoContexts) {
    for (const char *info : {
             "",
             "Group [x11::1] has 0 InputContext(s)\nInput Context without "
             "group\n",
             "  IC [0123] frontend:dbus focus:1\n",
             "  IC [0123] program:gedit focus:1\n",
             "IC [0123] program:gedit frontend:dbus focus:1\n",
         }) {
        SCOPED_TRACE(info);
        EXPECT_TRUE(daemonContexts(info).empty());
    }
}

} // namespace
} // namespace vestrelctl
