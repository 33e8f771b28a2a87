# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The example companion in Python (examples/companion.py) against the real
daemon and a real field: what it prints and what arrives."""

import os
import re
import sys
import unittest

from gi.repository import GLib

from sessioncase import SessionCase
from texts import MIXED
from vestrel_harness import capability, pump, wait_until

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples",
                       "companion.py")
PANEL_FIELD = capability.EDITOR | capability.CLIENT_SIDE_INPUT_PANEL


class ExampleCompanionTest(SessionCase):
    def setUp(self):
        super().setUp()
        # The input method's name in aux-up at start-up would refuse a cue.
        self.session = self.start_session(show_im_info=False)
        self.field = self.frontend_app(self.session, "xed").field(PANEL_FIELD)
        self.field.focus_in()

    def run_example(self, *args):
        return self.run_program(self.session,
                                [sys.executable, EXAMPLE, *args])

    def focus_number(self, lines):
        return int(re.search(r"^context number=(\d+) ", lines[0])[1])

    def test_cue_commit_and_correction(self):
        status, lines, err = self.run_example(
            "--cue", "listening…", "--correct", "Hello world", "Hello wrold")
        self.assertEqual(status, 0, err)
        number = self.focus_number(lines)
        self.assertEqual(lines, [
            f"context number={number} reachable=yes kinds= program=xed "
            "frontend=dbus",
            "cue code=0",
            f"commit number={number} code=0 job=0 delivered=11",
            "undo code=0"])
        wait_until(lambda: self.field.text == "Hello world",
                   what="the correction in the field")
        self.assertEqual(self.field.events, [
            ("commit", "Hello wrold"), ("delete", -11, 11),
            ("commit", "Hello world")])
        self.assertIn("listening…",
                      [panel["aux_up"] for panel in self.field.panels])

    def test_correction_outside_the_undo_table_says_why(self):
        # kwrite is not in the undo table: its insertions keep no ticket.
        other = self.frontend_app(self.session, "kwrite").field()
        other.focus_in()
        status, lines, err = self.run_example("--correct", "Hello world",
                                              "Hello wrold")
        self.assertEqual(status, 1)
        self.assertEqual(lines[-1], "undo code=2")
        self.assertEqual(err, "companion: the correction was refused (code 2):"
                         " nothing to take back under this focus number: "
                         "only the programs of the addon's undo table (see "
                         "the README) keep an insertion undoable, and this "
                         "one is not among them, or the focus moved since "
                         "the commit; correct the text by hand there\n")
        wait_until(lambda: other.commits == ["Hello wrold"],
                   what="the text alone in kwrite's field")

    def test_paced_job_is_followed_to_its_end(self):
        status, lines, err = self.run_example("--chunk", "8", "--pause", "20",
                                              MIXED)
        self.assertEqual(status, 0, err)
        total = len(MIXED)
        self.assertRegex(lines[1], r"^commit number=\d+ code=1 job=[1-9]\d* "
                         r"delivered=\d+$")
        progress = lines[2:-1]
        self.assertTrue(progress)
        for line in progress:
            self.assertRegex(line, rf"^progress \d+/{total}$")
        self.assertEqual(lines[-1], f"ended code=0 delivered={total}/{total}")
        wait_until(lambda: self.field.text == MIXED,
                   what="the whole text in the field")

    def test_field_losing_focus_mid_job_ends_it(self):
        # Focus leaves once the job of about 3 s is under way, however
        # long the companion took to start.
        def leave_when_under_way():
            if not self.field.commits:
                return True
            self.field.focus_out()
            return False
        GLib.timeout_add(20, leave_when_under_way)
        status, lines, err = self.run_example("--chunk", "2", "--pause",
                                              "100", MIXED[:60])
        self.assertEqual((status, err), (
            1, "companion: the text did not arrive whole (code 3)\n"))
        focus = [line for line in lines if line.startswith("focus ")]
        self.assertEqual(len(focus), 1, lines)
        self.assertRegex(focus[0], r"^focus \d+ live=no$")
        self.assertRegex(lines[-1], r"^ended code=3 delivered=\d+/60$")
        delivered = int(re.search(r"delivered=(\d+)/", lines[-1])[1])
        self.assertLess(delivered, 60)
        self.assertEqual("".join(self.field.commits), MIXED[:delivered])

    def test_stale_number_is_read_again_and_retried_once(self):
        status, lines, _ = self.run_example("first ")
        self.assertEqual(status, 0)
        old = self.focus_number(lines)
        # Focus leaves and comes back: the same field, a new number.
        self.field.focus_out()
        self.field.focus_in()
        status, lines, err = self.run_example("--number", str(old), "second")
        self.assertEqual(status, 0, err)
        self.assertEqual(lines[0],
                         f"stale focus number {old}: reading Context again")
        new = int(re.search(r"^context number=(\d+) ", lines[1])[1])
        self.assertNotEqual(new, old)
        self.assertEqual(lines[2], f"commit number={new} code=0 job=0 "
                         "delivered=6")
        wait_until(lambda: self.field.text == "first second",
                   what="both texts in the field")

    def test_name_held_by_another_program(self):
        self.companion(self.session)
        status, lines, err = self.run_example("nothing")
        self.assertEqual((status, lines, err), (
            3, [], "companion: vestrel.Vestrel is held by another program\n"))
        pump(0.2)
        self.assertEqual(self.field.commits, [])


if __name__ == "__main__":
    unittest.main()
