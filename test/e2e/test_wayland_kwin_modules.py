# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3 and GTK 4 applications under KWin through
the toolkits' fcitx modules (the D-Bus route), which draw the panel
themselves."""

import unittest

from routechecks import Row, row_cases
from test_wayland_kwin import cue_near

# kate is a program of the undo table on Wayland. GTK 4's module shows
# its panel in a window of its own, which KWin puts at the output's corner
# or the application's, at times activating it; it drops forwarded keys.
ROWS = [Row("gtk3", "dbus", "kate", "kate", "dbus", ["password"], "toolkit",
            "keys"),
        Row("gtk4", "dbus", "kate", "kate", "dbus", ["password"],
            "toolkit window", "lost")]

globals().update(row_cases(__name__, "kwin", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
