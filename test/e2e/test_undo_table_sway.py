# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The programs of the undo table on sway through the toolkits' modules,
each measured: fifty undos of mixed text in a row, byte for byte
(``undocases``)."""

import unittest

from undocases import undo_cases

globals().update(undo_cases(__name__, "sway"))

if __name__ == "__main__":
    unittest.main()
