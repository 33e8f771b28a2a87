# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real Qt 5 and Qt 6 applications under mutter through
Qt's fcitx modules, which draw the panel themselves."""

import unittest

from routechecks import MODULE_ROWS, row_cases
from test_wayland_mutter import cue_near

ROWS = [MODULE_ROWS[toolkit] for toolkit in ("qt5", "qt6")]

globals().update(row_cases(__name__, "mutter", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
