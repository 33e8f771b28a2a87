# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3 and GTK 4 applications under mutter
(GNOME's compositor, nested) through the toolkits' fcitx modules: mutter
offers no input-method protocol, so no native field reaches the daemon."""

import unittest

from routechecks import MODULE_ROWS, row_cases

ROWS = [MODULE_ROWS[toolkit] for toolkit in ("gtk3", "gtk4")]


def cue_near(box):
    # mutter centres the window on its 800x600 output; the panel hangs
    # below the cursor at the start of the first field.
    return 90 <= box[0] < 260 and 90 <= box[1] < 320


globals().update(row_cases(__name__, "mutter", ROWS, cue_near))

if __name__ == "__main__":
    unittest.main()
