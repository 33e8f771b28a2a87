# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into xterm on the XIM route (fcitx5's xim addon) under Xvfb,
read back byte for byte from what xterm hands its program."""

import unittest

from routechecks import RouteChecks, X11Case
from vestrel_harness import wait_until
from vestrel_harness.xterm import XIM_ADDONS, XtermReader

# What xterm hands its program for each chord, the terminal turning
# Return's carriage return into a line feed.
KEY_BYTES = (
    ("BackSpace", b"\x7f"),
    ("Return", b"\n"),
    ("Tab", b"\t"),
    ("ctrl+a", b"\x01"),
    ("shift+Tab", b"\x1b[Z"),
    ("Left", b"\x1b[D"),
)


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

    def test_keys_reach_the_program_as_the_terminal_encodes_them(self):
        chords = " ".join(chord for chord, _ in KEY_BYTES)
        self.assertEqual(self.owner.key(self.number, chords),
                         (0, len(KEY_BYTES)))
        # XIM keeps keys and text in order: the text needs no wait.
        self.assertEqual(self.owner.commit(self.number, "ls")[0], 0)
        expected = b"".join(sent for _, sent in KEY_BYTES) + b"ls"
        try:
            wait_until(lambda: self.xterm.received == expected, 5.0)
        except TimeoutError:
            self.fail(f"xterm handed on {self.xterm.received!r}, not "
                      f"{expected!r}")


if __name__ == "__main__":
    unittest.main()
