# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3, GTK 4, Qt 5 and Qt 6 applications under
mutter (GNOME's compositor, nested) through the toolkits' fcitx modules:
mutter offers no input-method protocol, so no native field reaches the
daemon."""

import unittest

from routechecks import Row, row_cases

# Programs of the undo table on Wayland; Qt marks a password field as
# sensitive data, too. GTK 4's module shows its panel in a window of its
# own, which mutter puts at the output's corner.
ROWS = [Row(toolkit, "dbus", program, program, "dbus", kinds, cue)
        for toolkit, program, kinds, cue in (
            ("gtk3", "kate", ["password"], "toolkit"),
            ("gtk4", "kate", ["password"], "toolkit window"),
            ("qt5", "Telegram", ["password", "sensitive"], "toolkit"),
            ("qt6", "Telegram", ["password", "sensitive"], "toolkit"))]


def cue_near(box):
    # mutter centres the window on its 800x600 output; the panel hangs
    # below the cursor at the start of the first field.
    return 90 <= box[0] < 260 and 90 <= box[1] < 320


globals().update(row_cases(__name__, "mutter", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
