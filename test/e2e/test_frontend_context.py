# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""What Context and Around tell about D-Bus frontend fields."""

import unittest

from sessioncase import SessionCase
from vestrel_harness import capability as cap

EDITOR = cap.EDITOR


class FrontendContextTest(SessionCase):
    def test_context_reports_program_frontend_kinds_and_position(self):
        session = self.start_session()
        owner = self.companion(session)
        app = self.frontend_app(session, "Telegram")
        cases = [
            # name, flags, text, kinds, position, around
            ("empty editor", EDITOR, "", [], "start", ("none", "none")),
            ("after a word", EDITOR, "Hello", [], "text", ("open", "none")),
            ("after a sentence", EDITOR, "Hi. ", [], "space",
             ("sentence", "none")),
            ("password", EDITOR | cap.PASSWORD, "x", ["password"], "text",
             ("unknown", "unknown")),
            ("e-mail with digits", EDITOR | cap.EMAIL | cap.DIGIT, "",
             ["email", "number"], "start", ("none", "none")),
            ("terminal without surrounding text",
             cap.PREEDIT | cap.TERMINAL | cap.MULTILINE, "ls",
             ["terminal", "multiline"], "unknown", ("unknown", "unknown")),
        ]
        for name, flags, text, kinds, position, around in cases:
            with self.subTest(name):
                field = app.field(flags, text)
                number = self.focus(field, owner)
                self.assertEqual(owner.context(),
                                 (number, True, kinds, "Telegram", "dbus",
                                  position))
                self.assertEqual(owner.around(), (number,) + around)
                field.focus_out()
                self.assertEqual(owner.context(),
                                 (number, False, [], "", "", "unknown"))
                field.destroy()


if __name__ == "__main__":
    unittest.main()
