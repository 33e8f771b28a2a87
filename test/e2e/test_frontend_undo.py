# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Undo of the last insertion through an editor-like D-Bus frontend field."""

import unittest

from sessioncase import SessionCase
from vestrel_harness import wait_until

KEY_A = 0x61


class FrontendUndoTest(SessionCase):
    def setUp(self):
        super().setUp()
        self.session = self.start_session()
        self.owner = self.companion(self.session)

    def insert(self, program, before="Hello ", inserted="wrold"):
        """A focused field of ``program`` into which ``inserted`` has just
        gone after ``before``; returns the field and its focus number."""
        field = self.frontend_app(self.session, program).field(text=before)
        number = self.focus(field, self.owner)
        self.assertEqual(self.owner.commit(number, inserted)[0], 0)
        wait_until(lambda: field.text == before + inserted,
                   what="the insertion in the field")
        return field, number

    def test_undo_replaces_the_insertion_in_table_applications(self):
        # Without an X display the frontend's contexts have no display,
        # which counts as X11: kate is in the table for Wayland only.
        cases = [("xed", 0), ("Telegram", 0), ("kate", 2), ("kwrite", 2)]
        for program, code in cases:
            with self.subTest(program):
                field, number = self.insert(program)
                self.assertEqual(self.owner.undo_check(number), code)
                self.assertEqual(self.owner.undo(number, "wrold", "world"),
                                 code)
                if code != 0:
                    self.assertEqual(field.text, "Hello wrold")
                    continue
                wait_until(lambda: field.text == "Hello world",
                           what="the replacement in the field")
                self.assertEqual(field.events[-2:],
                                 [("delete", -5, 5), ("commit", "world")])
                self.assertEqual(field.cursor, len("Hello world"))
                self.assertTrue(self.session.log.messages("Undo:")[-1]
                                .startswith(f"Undo: номер {number}, код 0,"))
                # The replacement itself cannot be taken back.
                self.assertEqual(self.owner.undo_check(number), 2)

    def test_what_the_user_does_next_ends_the_undo(self):
        cases = [
            ("a key typed", lambda field: field.press_key(KEY_A, "a"), 6),
            ("the field reset", lambda field: field.reset(), 6),
            ("focus left and came back",
             lambda field: (field.focus_out(), field.focus_in()), 2),
        ]
        for name, action, code in cases:
            with self.subTest(name):
                field, number = self.insert("xed")
                self.assertEqual(self.owner.undo_check(number), 0)
                action(field)
                self.assertEqual(self.owner.undo_check(number), code)
                self.assertEqual(self.owner.undo(number, "wrold", "world"),
                                 code)
                self.assertNotIn("world", field.text)
                field.destroy()

    def test_a_key_typed_as_the_undo_arrives_follows_the_replacement(self):
        # The Undo's deletion and commit are on their way (not yet handled
        # by the field) when the key is pressed: the daemon sees the key
        # after them, so the typed letter must land after the replacement,
        # not inside the deletion.
        field, number = self.insert("xed")
        self.assertEqual(self.owner.undo_check(number), 0)
        self.assertEqual(self.owner.undo(number, "wrold", "world"), 0)
        pressed = []
        field.press_key(KEY_A, "a", then=lambda: pressed.append(True))
        wait_until(lambda: pressed, what="the key's answer")
        self.assertEqual(field.text, "Hello worlda")
        self.assertEqual(field.errors, [])
        field.destroy()


if __name__ == "__main__":
    unittest.main()
