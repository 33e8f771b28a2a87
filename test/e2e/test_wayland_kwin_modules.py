# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3, GTK 4, Qt 5 and Qt 6 applications under
KWin through the toolkits' fcitx modules (the D-Bus route), which draw the
panel themselves."""

import unittest

from routechecks import Row, row_cases
from test_wayland_kwin import cue_near

# Programs of the undo table on Wayland; Qt marks a password field as
# sensitive data, too. GTK 4's module shows its panel in a window of its
# own, which KWin puts at the output's corner or the application's, at
# times activating it.
ROWS = [Row(toolkit, "dbus", program, program, "dbus", kinds, cue)
        for toolkit, program, kinds, cue in (
            ("gtk3", "kate", ["password"], "toolkit"),
            ("gtk4", "kate", ["password"], "toolkit window"),
            ("qt5", "Telegram", ["password", "sensitive"], "toolkit"),
            ("qt6", "Telegram", ["password", "sensitive"], "toolkit"))]

globals().update(row_cases(__name__, "kwin", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
