# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real Qt 5 and Qt 6 applications under KWin, natively:
Qt's text-input-v2 to input-method-v1, with fcitx5 as KWin's input
method, which KWin shows beside the caret."""

import unittest

from routechecks import Row, row_cases
from test_wayland_kwin import cue_near

# The protocol does not name the application; password fields get the
# password kind, not the sensitive one. text-input-v2 carries keysyms
# with their modifiers.
ROWS = [Row(toolkit, "native", "Telegram", "", "wayland", ["password"],
            "screen", "keys") for toolkit in ("qt5", "qt6")]

globals().update(row_cases(__name__, "kwin", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
