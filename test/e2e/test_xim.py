# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into xterm on the XIM route (fcitx5's xim addon) under Xvfb,
read back byte for byte from what xterm hands its program."""

import unittest

from routechecks import RouteChecks, X11Case
from vestrel_harness.xterm import XIM_ADDONS, XtermReader


class XtermTest(RouteChecks, X11Case):
    # xterm is outside the undo table.
    program, frontend, undoable = "xterm", "xim", False

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session(XIM_ADDONS)
        self.owner = self.companion(self.session)
        self.xterm = XtermReader(self.session)
        self.addCleanup(self.xterm.quit)
        self.xterm.wait_ready()
        self.take_focus_number()

    def arrivals(self):
        return self.xterm.arrivals

    def shown(self):
        return self.xterm.text

    def test_xim_carries_no_surrounding_text_and_no_kinds(self):
        self.assertEqual(self.owner.commit(self.number, "ls -l")[0], 0)
        self.wait_shown("ls -l")
        # No "terminal" kind either: a companion knows xterm by its name.
        self.assertEqual(self.owner.context(),
                         (self.number, True, [], "xterm", "xim", "unknown"))
        self.assertEqual(self.owner.around(),
                         (self.number, "unknown", "unknown"))


if __name__ == "__main__":
    unittest.main()
