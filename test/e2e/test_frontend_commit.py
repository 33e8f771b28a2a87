# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Commits through Fcitx5's D-Bus frontend, into editor-like fields."""

import unittest

from sessioncase import SessionCase
from texts import MIXED, PLAIN, cut_inside_sequence, ends_of
from vestrel_harness import capability, pump, wait_until


class FrontendCommitTest(SessionCase):
    def setUp(self):
        super().setUp()
        self.session = self.start_session()
        self.owner = self.companion(self.session)
        self.app = self.frontend_app(self.session, "gedit")

    def focused_field(self, flags=capability.EDITOR):
        field = self.app.field(flags)
        return field, self.focus(field, self.owner)

    def test_one_piece_commit_arrives_byte_for_byte(self):
        cases = [
            ("mixed scripts and emoji", MIXED, 0, 0),
            ("decomposed accents kept", "e\u0301e\u0301", 0, 0),
            ("two lines", "первая\nвторая", 0, 0),
            ("chunk not below the length", "abc", 3, 50),
        ]
        field, number = self.focused_field()
        for name, text, chunk, pause_ms in cases:
            with self.subTest(name):
                before = len(field.events)
                reply = self.owner.commit(number, text, chunk, pause_ms)
                self.assertEqual(reply, (0, 0, len(text)))
                wait_until(lambda: len(field.events) > before)
                self.assertEqual(field.events[before:], [("commit", text)])
                self.assertEqual(field.commits[-1].encode(), text.encode())
                self.assertEqual(
                    self.session.log.messages("Commit:")[-1],
                    f"Commit: номер {number}, код 0, "
                    f"отдано {len(text)} из {len(text)}")
        self.assertEqual(self.owner.committed, [])

    def test_paced_job_arrives_chunk_by_chunk(self):
        cases = [("plain words", PLAIN, 4, 20), ("mixed", MIXED, 3, 10)]
        field, number = self.focused_field()
        for name, text, chunk, pause_ms in cases:
            with self.subTest(name):
                before = len(field.commits)
                seen = len(self.session.log.messages("Commit:"))
                code, job, delivered = self.owner.commit(number, text, chunk,
                                                         pause_ms)
                self.assertEqual(code, 1)
                signals = self.owner.wait_job_end(job)
                wait_until(lambda: "".join(field.commits[before:]) == text,
                           what="the whole text in the field")
                chunks = field.commits[before:]
                ends = ends_of(chunks)
                total = len(text)
                self.assertEqual(delivered, ends[0])
                self.assertEqual(
                    signals,
                    [(job, 1, end, total) for end in ends[1:-1]] +
                    [(job, 0, total, total)])
                for index, piece in enumerate(chunks[:-1]):
                    self.assertGreaterEqual(len(piece), chunk)
                    self.assertFalse(
                        cut_inside_sequence(piece, chunks[index + 1]),
                        f"cut between {piece!r} and {chunks[index + 1]!r}")
                line = self.session.log.wait_next("Commit:", seen)
                self.assertTrue(line.startswith(
                    f"Commit: номер {number}, задание {job}, код 0, "
                    f"отдано {total} из {total}, "
                    f"кусков {len(chunks)} из {len(chunks)}, "
                    "наибольшее опоздание "), line)

    def test_job_ends_when_focus_leaves_mid_job(self):
        # The pause leaves ample time to move the focus before chunk two.
        cases = [("focus moved to another field", True, 2),
                 ("focus lost", False, 3)]
        for name, second_field, status in cases:
            with self.subTest(name):
                first, number = self.focused_field()
                other = self.app.field()
                seen = len(self.session.log.messages("Commit:"))
                code, job, delivered = self.owner.commit(number, PLAIN, 4,
                                                         1000)
                self.assertEqual((code, delivered), (1, 4))
                wait_until(lambda: first.commits, what="the first chunk")
                first.focus_out()
                if second_field:
                    other.focus_in()
                self.assertEqual(self.owner.wait_job_end(job),
                                 [(job, status, 4, len(PLAIN))])
                self.assertEqual(first.commits, [PLAIN[:4]],
                                 "only the chunk before the focus moved")
                self.assertEqual(other.events, [])
                first.destroy()
                other.destroy()
                self.assertEqual(
                    self.session.log.wait_next("Commit:", seen),
                    f"Commit: номер {number}, задание {job}, код {status}")

    def test_daemon_stopped_mid_job_tells_the_owner(self):
        field, number = self.focused_field()
        code, job, delivered = self.owner.commit(number, PLAIN, 4, 1000)
        self.assertEqual(code, 1)
        self.assertEqual(self.session.stop_daemon(), 0)
        # The bus outlives the daemon: the last signal is still delivered.
        self.assertEqual(self.owner.wait_job_end(job),
                         [(job, 5, delivered, len(PLAIN))])
        self.assertEqual(field.commits, [PLAIN[:delivered]])
        self.assertTrue(self.session.log.messages("Commit:")[-1].startswith(
            f"Commit: номер {number}, задание {job}, код 5, "
            f"отдано {delivered} из {len(PLAIN)}, "))
        self.assertEqual(self.session.log.messages("Vestrel: модуль")[-1],
                         "Vestrel: модуль выгружен")

    def test_password_field_gets_text_in_one_piece_unlogged(self):
        field, number = self.focused_field(capability.EDITOR |
                                           capability.PASSWORD)
        secret = "s3cr3t пароль 🔑"
        self.assertEqual(self.owner.commit(number, secret, 2, 20),
                         (0, 0, len(secret)))
        wait_until(lambda: field.commits)
        # Long enough for a wrongly paced second chunk to show.
        pump(0.2)
        self.assertEqual(field.events, [("commit", secret)])
        self.assertEqual(self.owner.committed, [])
        self.assertEqual(self.session.log.messages("Commit:"),
                         [f"Commit: номер {number}, код 0"])


if __name__ == "__main__":
    unittest.main()
