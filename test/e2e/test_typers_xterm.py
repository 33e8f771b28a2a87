# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Typers into xterm over XIM under Xvfb, read back byte for byte from
what xterm hands its program."""

import os
import unittest
from itertools import product

from routechecks import X11Case
from typercase import (LINKS, REAL, XDOTOOL, XDOTOOL_LOGINS, XDOTOOL_OWN,
                       DOTOOL, YDOTOOL, TyperChecks)
from vestrel_harness.xterm import XIM_ADDONS, XtermReader


class XtermTypersTest(TyperChecks, X11Case):
    own_tool = "xdotool"

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session(XIM_ADDONS)
        self.xterm = XtermReader(self.session)
        self.addCleanup(self.xterm.quit)
        self.xterm.wait_ready()
        self.since = 0

    def runs(self):
        return [("xdotool", XDOTOOL, REAL["xdotool"]),
                ("xdotool", XDOTOOL_OWN, None),
                ("ydotool", YDOTOOL, None), ("dotool", DOTOOL, None)]

    def reset(self):
        self.since = len(self.xterm.received)

    def shown(self):
        return self.xterm.received[self.since:].decode(errors="replace")

    def wait_shown(self, text, timeout=5.0):
        # A terminal gets the keys themselves: BackSpace is DEL, which
        # the program behind it (here one without line editing) keeps.
        super().wait_shown(text.replace("hello world",
                                        "hello wold\x7f\x7frld"), timeout)

    def test_password_typer_keys_reach_the_terminal(self):
        for program, script in product((os.path.join(LINKS, "xdotool"),
                                        REAL["xdotool"]), XDOTOOL_LOGINS):
            with self.subTest(program=program, script=script):
                self.reset()
                self.play(program, script)
                self.wait_shown("user\tpass\n")


if __name__ == "__main__":
    unittest.main()
