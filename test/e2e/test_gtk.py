# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into a real GTK 3 application under Xvfb."""

import unittest

from routechecks import KeyChecks
from sessioncase import SessionCase
from texts import MIXED, PLAIN, ends_of
from vestrel_harness import GtkFieldApp, focused_context, wait_until


class GtkCase(SessionCase):
    """A session with the GTK application, its text view focused."""
    password_entry = False

    def setUp(self):
        super().setUp()
        self.session = self.start_session(x11=True)
        self.owner = self.companion(self.session)
        self.app = GtkFieldApp(self.session, "xed", self.password_entry)
        self.addCleanup(self.app.quit)
        self.app.wait_ready()
        self.app.focus(1)
        self.number, reachable = self.owner.context()[:2]
        self.assertTrue(reachable)

    def wait_text(self, field, text):
        self.app.wait_state(lambda s: s["fields"][field - 1] == text,
                            what=f"field {field} to hold {text!r}")


class GtkFieldTest(GtkCase):
    def test_view_reports_itself_as_an_x11_dbus_client(self):
        context = focused_context(self.session.bus_address)
        self.assertEqual((context["display"], context["program"]),
                         ("x11:" + self.session.display, "xed"))
        # The module reports the text after a focus-in or a commit, in its
        # own time.
        wait_until(lambda: self.owner.context() ==
                   (self.number, True, [], "xed", "dbus", "start"),
                   what="the view's surrounding text after focus-in")
        self.assertEqual(self.owner.commit(self.number, "Hello")[0], 0)
        wait_until(lambda: self.owner.context()[5] == "text",
                   what="the view's surrounding text after the commit")
        self.assertEqual(self.owner.around(), (self.number, "open", "none"))

    def test_one_piece_commit_lands_byte_for_byte(self):
        self.assertEqual(self.owner.commit(self.number, MIXED),
                         (0, 0, len(MIXED)))
        self.wait_text(1, MIXED)
        self.assertEqual(self.app.inserts(1), [MIXED])
        self.assertEqual(self.app.text(1).encode(), MIXED.encode())
        self.assertEqual(self.app.text(2), "")

    def test_paced_job_lands_chunk_by_chunk(self):
        code, job, delivered = self.owner.commit(self.number, MIXED, 5, 10)
        self.assertEqual(code, 1)
        signals = self.owner.wait_job_end(job)
        self.wait_text(1, MIXED)
        chunks = self.app.inserts(1)
        ends = ends_of(chunks)
        total = len(MIXED)
        self.assertEqual(ends[0], delivered)
        self.assertEqual(signals,
                         [(job, 1, end, total) for end in ends[1:-1]] +
                         [(job, 0, total, total)])
        self.assertEqual(self.app.text(1).encode(), MIXED.encode())

    def test_undo_replaces_the_last_insertion(self):
        # The module reports the text after a commit in its own time; the
        # undo ticket of the next commit is taken against that report.
        self.assertEqual(self.owner.commit(self.number, "Hello ")[0], 0)
        wait_until(lambda: self.owner.context()[5] == "space",
                   what="the view's report of the first insertion")
        self.assertEqual(self.owner.commit(self.number, "wrold")[0], 0)
        self.wait_text(1, "Hello wrold")
        wait_until(lambda: self.owner.undo_check(self.number) == 0,
                   what="the insertion confirmed in place")
        self.assertEqual(self.owner.undo(self.number, "wrold", "world"), 0)
        self.wait_text(1, "Hello world")
        self.assertEqual(self.app.state["cursors"][0], len("Hello world"))
        self.assertIn({"event": "delete", "field": 1, "start": 6, "end": 11},
                      self.app.messages)
        self.assertEqual(self.app.inserts(1), ["Hello ", "wrold", "world"])
        self.assertEqual(self.owner.undo_check(self.number), 2)

    def test_focus_moved_mid_job_stops_the_job(self):
        # The pause leaves ample time to move the focus before chunk two.
        code, job, _ = self.owner.commit(self.number, PLAIN, 4, 1000)
        self.assertEqual(code, 1)
        self.wait_text(1, PLAIN[:4])
        self.app.focus(2)
        self.assertEqual(self.owner.wait_job_end(job),
                         [(job, 2, 4, len(PLAIN))])
        self.assertEqual(self.app.inserts(1), [PLAIN[:4]])
        self.assertEqual(self.app.inserts(2), [])
        self.assertEqual(self.app.state["fields"], [PLAIN[:4], ""])


class GtkKeyTest(KeyChecks, GtkCase):
    """Field 1 is a TextView, field 2 an Entry."""


class GtkPasswordEntryTest(GtkCase):
    password_entry = True

    def test_password_entry_gets_text_in_one_piece(self):
        self.app.focus(2)
        number, reachable, kinds = self.owner.context()[:3]
        self.assertEqual((reachable, kinds), (True, ["password"]))
        self.assertEqual(self.owner.around(), (number, "unknown", "unknown"))
        secret = "s3cr3t пароль 🔑"
        self.assertEqual(self.owner.commit(number, secret, 2, 20),
                         (0, 0, len(secret)))
        self.wait_text(2, secret)
        self.assertEqual(self.app.inserts(2), [secret])
        self.assertEqual(self.session.log.messages("Commit:"),
                         [f"Commit: номер {number}, код 0"])


if __name__ == "__main__":
    unittest.main()
