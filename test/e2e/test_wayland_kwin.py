# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3, GTK 4, Qt 5 and Qt 6 applications under
KWin, natively: GTK's text-input-v3 and Qt's text-input-v2 to
input-method-v1, with fcitx5 as KWin's input method. KWin draws the
daemon's panel beside the caret."""

import unittest

from routechecks import GTK3_HIDDEN_ENTRY, Row, row_cases

# The protocol does not name the application; password fields get the
# password kind, not the sensitive one.
ROWS = [Row(toolkit, "native", app_name, "", "wayland", kinds, "screen")
        for toolkit, app_name, kinds in (
            ("gtk3", "kate", GTK3_HIDDEN_ENTRY),
            ("gtk4", "kate", ["password"]),
            ("qt5", "Telegram", ["password"]),
            ("qt6", "Telegram", ["password"]))]


def cue_near(box):
    # KWin centres the 600x300 window on its 800x500 output; the panel
    # hangs at the cursor at the start of the first field, in the window's
    # left half (GTK 4's module puts it at the window's corner).
    return 90 <= box[0] < 250 and 90 <= box[1] < 300


globals().update(row_cases(__name__, "kwin", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
