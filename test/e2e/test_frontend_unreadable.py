# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Calls whose arguments the daemon cannot read are refused as a whole.

The bus relays strings that hold noncharacters; Fcitx5's message reader
refuses them, and the call would otherwise run with what was read so far
and empty values for the rest."""

import unittest

import dbus

from sessioncase import SessionCase
from vestrel_harness import capability, pump, wait_until

PANEL_FIELD = capability.EDITOR | capability.CLIENT_SIDE_INPUT_PANEL
INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
UNREADABLE = "не удалось прочитать аргументы"


class UnreadableArgumentsTest(SessionCase):
    def test_call_with_unreadable_argument_changes_nothing(self):
        session = self.start_session(show_im_info=False)
        owner = self.companion(session)
        field = self.frontend_app(session).field(PANEL_FIELD)
        number = self.focus(field, owner)
        cases = [
            ("Commit", lambda: owner.commit(number, "ab\uFFFF")),
            ("Commit", lambda: owner.commit(number, "\U0010FFFF x", 1, 20)),
            ("Undo", lambda: owner.undo(number, "a", "b\uFDD0")),
            ("Cue", lambda: owner.cue("ok", "\uFFFE", "x")),
        ]
        self.assertEqual(owner.cue("слушаю"), 0)
        wait_until(lambda: field.panels and
                   field.panels[-1]["aux_up"] == "слушаю")
        for method, send in cases:
            with self.subTest(method):
                lines = len(session.log.messages())
                with self.assertRaises(dbus.DBusException) as refused:
                    send()
                self.assertEqual(refused.exception.get_dbus_name(),
                                 INVALID_ARGS)
                self.assertEqual(refused.exception.get_dbus_message(),
                                 UNREADABLE)
                self.assertEqual(session.log.messages()[lines:],
                                 [f"{method}: аргументы не прочитаны, "
                                  "InvalidArgs"])
        pump(0.2)
        self.assertEqual(field.events, [])
        self.assertEqual(owner.committed, [])
        # The cue was neither replaced nor dropped.
        self.assertEqual(field.panels[-1]["aux_up"], "слушаю")
        self.assertEqual(owner.commit(number, "ab"), (0, 0, 2))
        wait_until(lambda: field.commits == ["ab"])


if __name__ == "__main__":
    unittest.main()
