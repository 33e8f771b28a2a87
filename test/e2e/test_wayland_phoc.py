# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3 and GTK 4 applications under phoc, natively
(text-input-v3 to input-method-v2). Qt 6 reaches no input method there,
and Qt 5 speaks no protocol phoc offers."""

import unittest

from routechecks import GTK3_HIDDEN_ENTRY, KEY_TESTS, Row, row_cases

# phoc 0.24 shows no input-method popup, with the daemon's panel loaded
# or not.
NO_PANEL = "phoc 0.24 never shows the daemon's panel on screen"
# Nor does any key of the daemon's virtual keyboard reach the field.
NO_KEYS = {test: "phoc 0.24 passes on no key of the daemon's virtual "
           "keyboard" for test in KEY_TESTS}
# The protocol does not name the application; it hands over the
# text-input's sensitive hint with the password purpose.
ROWS = [Row("gtk3", "native", "kate", "", "wayland_v2", GTK3_HIDDEN_ENTRY,
            NO_PANEL, NO_KEYS),
        Row("gtk4", "native", "kate", "", "wayland_v2",
            ["password", "sensitive"], NO_PANEL, NO_KEYS)]

globals().update(row_cases(__name__, "phoc", ROWS, None))

if __name__ == "__main__":
    unittest.main()
