# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Only the owner of vestrel.Vestrel may call, and only it hears."""

import unittest

import dbus

from sessioncase import SessionCase
from texts import PLAIN
from vestrel_harness import stranger, wait_until

ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied"
REFUSAL = "звать может только владелец vestrel.Vestrel"


class FrontendAccessTest(SessionCase):
    def test_stranger_is_refused_and_hears_nothing(self):
        session = self.start_session()
        owner = self.companion(session)
        other = stranger(session.bus_address)
        self.addCleanup(other.close)
        field = self.frontend_app(session).field()
        number = self.focus(field, owner)
        calls = [
            ("Context", lambda: other.context()),
            ("Around", lambda: other.around()),
            ("Commit", lambda: other.commit(number, "nope")),
            ("UndoCheck", lambda: other.undo_check(number)),
            ("Undo", lambda: other.undo(number, "a", "b")),
            ("Cue", lambda: other.cue("nope")),
            ("CueOff", lambda: other.cue_off()),
        ]
        for method, call in calls:
            with self.subTest(method):
                with self.assertRaises(dbus.DBusException) as refused:
                    call()
                self.assertEqual(refused.exception.get_dbus_name(),
                                 ACCESS_DENIED)
                self.assertEqual(refused.exception.get_dbus_message(),
                                 REFUSAL)
        # The owner's focus number still holds, and only the owner is told
        # of a job's progress and of focus changes.
        code, job, _ = owner.commit(number, PLAIN, 10, 10)
        self.assertEqual(code, 1)
        owner.wait_job_end(job)
        field.focus_out()
        wait_until(lambda: owner.focus[-1] == (number, False))
        wait_until(lambda: field.text == PLAIN)
        self.assertEqual(field.commits[0], PLAIN[:10])
        self.assertEqual((other.focus, other.committed), ([], []))
        # The refused Commit left no trace in the log either.
        commits = session.log.messages("Commit:")
        self.assertEqual(len(commits), 1)
        self.assertTrue(commits[0].startswith(
            f"Commit: номер {number}, задание {job}, код 0,"))

if __name__ == "__main__":
    unittest.main()
