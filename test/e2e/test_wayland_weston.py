# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into weston-editor, weston's own text-input-v1 client, on
the native input-method-v1 route, with fcitx5 as weston's input method."""

import unittest

from routechecks import RouteChecks, WaylandCase
from vestrel_harness import wait_until
from vestrel_harness.weston_editor import ENTRY_POINT, WestonEditor


class WestonEditorTest(RouteChecks, WaylandCase):
    # The protocol does not name the application.
    program, frontend = "", "wayland"

    def setUp(self):
        super().setUp()
        self.session = self.start_wayland_session("weston")
        self.owner = self.companion(self.session)
        self.editor = WestonEditor(self.session)
        self.addCleanup(self.editor.quit)
        self.editor.wait_mapped()
        self.editor.activate()
        self.take_focus_number()

    def arrivals(self):
        return self.editor.received

    def shown(self):
        return self.editor.text

    def entry_holds(self, text):
        try:
            wait_until(lambda: self.editor.surrounding == text, 5.0)
        except TimeoutError:
            self.fail(f"the entry holds {self.editor.surrounding!r}, not "
                      f"{text!r}")

    def test_keys_act_in_the_entry_in_order_with_text(self):
        # Each key as the editor takes it, and the entry's text after it:
        # it edits on BackSpace, puts Return and Tab in as characters and
        # has no use for ctrl+a, which arrives as "a" with the Control bit.
        steps = (
            ("BackSpace", "ab"),
            ("Return", "ab\r"),
            ("Tab", "ab\r\t"),
            ("ctrl+a BackSpace", "ab\r"),
        )
        self.assertEqual(self.owner.commit(self.number, "abc")[0], 0)
        self.entry_holds("abc")
        for keys, text in steps:
            with self.subTest(keys=keys):
                self.assertEqual(self.owner.key(self.number, keys),
                                 (0, len(keys.split())))
                self.entry_holds(text)
        # (keysym, pressed, modifier mask): one press and one release each.
        keysyms = [tuple(int(v) for v in e[3].split(", ")[2:])
                   for e in self.editor.events if e[2] == "keysym"]
        self.assertEqual(keysyms[-4:], [(0x61, 1, 2), (0x61, 0, 2),
                                        (0xff08, 1, 0), (0xff08, 0, 0)])
        # The editor resets itself on BackSpace and drops a commit_string
        # that reaches it before the daemon has heard of the reset, and
        # nothing tells the daemon when it has. Such a commit arrives and
        # leaves the entry as it was; only then is it sent again, so a
        # commit that went in twice still fails the check.
        for _ in range(5):
            arrived = len(self.editor.received)
            self.assertEqual(self.owner.commit(self.number, "xy")[0], 0)
            wait_until(lambda: len(self.editor.received) > arrived, 5.0,
                       "the commit to reach the editor")
            try:
                wait_until(lambda: self.editor.surrounding != "ab\r", 1.0)
                break
            except TimeoutError:
                continue
        self.entry_holds("ab\rxy")

    def test_cue_is_drawn_by_weston(self):
        # The daemon's panel, an input-panel surface of weston's, hangs
        # below the entry's cursor, which is at the start of the empty
        # entry, left of and above the click.
        x, y = ENTRY_POINT
        self.check_cue_drawn(lambda box: box[0] < x and y - 60 < box[1] < y
                             + 60)


if __name__ == "__main__":
    unittest.main()
