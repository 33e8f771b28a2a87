# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3 and GTK 4 applications under KWin, natively:
GTK's text-input-v3 to input-method-v1, with fcitx5 as KWin's input
method. KWin draws the daemon's panel beside the caret."""

import unittest

from routechecks import GTK3_HIDDEN_ENTRY, KEY_TESTS, Row, row_cases

# KWin turns a forwarded keysym into a key of its own for text-input-v3:
# BackSpace and Return arrive, Tab and chords do nothing.
_KEY_GAP = ("KWin 5.27 gives a GTK field on text-input-v3 no Tab and no "
            "chord forwarded over input-method-v1")
KEY_GAPS = {KEY_TESTS[2]: _KEY_GAP, KEY_TESTS[3]: _KEY_GAP}
# The protocol does not name the application; password fields get the
# password kind, not the sensitive one.
ROWS = [Row("gtk3", "native", "kate", "", "wayland", GTK3_HIDDEN_ENTRY,
            "screen", KEY_GAPS),
        Row("gtk4", "native", "kate", "", "wayland", ["password"], "screen",
            KEY_GAPS)]


def cue_near(box):
    # KWin centres the 600x300 window on its 800x500 output; the panel
    # hangs at the cursor at the start of the first field, in the window's
    # left half (GTK 4's module puts it at the window's corner).
    return 90 <= box[0] < 250 and 90 <= box[1] < 300


globals().update(row_cases(__name__, "kwin", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
