# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3 and GTK 4 applications under GNOME Shell,
natively: text-input-v3 to the shell, which hands them over IBus to
Fcitx5's ibusfrontend (frontend "ibus")."""

import unittest

from routechecks import GTK3_HIDDEN_ENTRY, KEY_TESTS, Row, row_cases

# Nothing of a cue reaches the screen: the shell draws no panel for an
# IBus server other than its own, and shows no preedit of it.
NO_PANEL = "GNOME Shell 43 shows nothing of the daemon's panel on screen"
# Nor does it pass on the keys the daemon forwards over IBus.
NO_KEYS = {test: "GNOME Shell 43 passes on no key the daemon forwards "
           "over IBus" for test in KEY_TESTS}
# The shell's own IBus client names no application.
ROWS = [Row("gtk3", "native", "kate", "", "ibus", GTK3_HIDDEN_ENTRY,
            NO_PANEL, NO_KEYS),
        Row("gtk4", "native", "kate", "", "ibus", ["password"], NO_PANEL,
            NO_KEYS)]

globals().update(row_cases(__name__, "gnome-shell", ROWS, None))

if __name__ == "__main__":
    unittest.main()
