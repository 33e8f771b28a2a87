# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into Chromium's form page (a <textarea>, an <input> and a
password <input>) under KWin, natively: Chromium's text-input-v3 (what
``--enable-wayland-ime`` speaks unless told another version) to
input-method-v1, with fcitx5 as KWin's input method. KWin draws the
daemon's panel beside the caret."""

import unittest

from routechecks import KEY_TESTS, Row, row_cases
from test_wayland_kwin import cue_near

# As for GTK on text-input-v3, KWin turns a forwarded keysym into a key of
# its own: BackSpace and Return arrive, Tab and chords do nothing.
_KEY_GAP = ("KWin 5.27 gives Chromium on text-input-v3 no Tab and no "
            "chord forwarded over input-method-v1")
KEY_GAPS = {KEY_TESTS[2]: _KEY_GAP, KEY_TESTS[3]: _KEY_GAP}
# The protocol does not name the application; the password input gets the
# password kind, not the sensitive one. The text checks run on the
# <textarea> (field 1) and the <input> (field 2).
ROWS = [Row("chromium", "native", "chromium", "", "wayland", ["password"],
            "screen", KEY_GAPS, more_text_fields=(2,))]

globals().update(row_cases(__name__, "kwin", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
