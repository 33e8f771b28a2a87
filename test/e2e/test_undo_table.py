# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The programs of the undo table under X, each measured: fifty undos of
mixed text in a row, byte for byte (``undocases``)."""

import unittest

from undocases import X11, undo_cases

globals().update(undo_cases(__name__, X11))

if __name__ == "__main__":
    unittest.main()
