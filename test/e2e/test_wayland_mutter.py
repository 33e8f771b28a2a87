# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3 and GTK 4 applications under mutter
(GNOME's compositor, nested) through the toolkits' fcitx modules: mutter
offers no input-method protocol, so no native field reaches the daemon."""

import unittest

from routechecks import Row, row_cases

# kate is a program of the undo table on Wayland. GTK 4's module shows
# its panel in a window of its own, which mutter puts at the output's
# corner; it drops forwarded keys.
ROWS = [Row("gtk3", "dbus", "kate", "kate", "dbus", ["password"], "toolkit",
            "keys"),
        Row("gtk4", "dbus", "kate", "kate", "dbus", ["password"],
            "toolkit window", "lost")]


def cue_near(box):
    # mutter centres the window on its 800x600 output; the panel hangs
    # below the cursor at the start of the first field.
    return 90 <= box[0] < 260 and 90 <= box[1] < 320


globals().update(row_cases(__name__, "mutter", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
