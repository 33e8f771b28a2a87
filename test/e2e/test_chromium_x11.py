# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into Chromium's form page (a <textarea>, an <input> and a
password <input>) under Xvfb, through GTK 3's fcitx module: the D-Bus
route, program "chromium"."""

import unittest

from routechecks import (CHROMIUM_FIELDS, FieldAppCase, LostKeyChecks,
                         RouteChecks, X11Case)
from texts import SECRET
from vestrel_harness import pump
from vestrel_harness.chromium import X11_PROGRAM, ChromiumFieldApp

# Time for a commit to show in the page, had Chromium taken it.
SHOW_S = 1.0


class _ChromiumX11Case(FieldAppCase, X11Case):
    program, frontend = X11_PROGRAM, "dbus"

    def start_route_session(self):
        return self.start_x11_session()

    def start_app(self):
        return ChromiumFieldApp(self.session, CHROMIUM_FIELDS, x11=True)


class ChromiumX11InputTest(_ChromiumX11Case):
    """The text checks again, into the <input>."""
    text_field = CHROMIUM_FIELDS.index("input") + 1
    test_one_piece_commit_arrives_at_once_byte_for_byte = \
        RouteChecks.test_one_piece_commit_arrives_at_once_byte_for_byte
    test_paced_chunks_arrive_before_the_next_is_due = \
        RouteChecks.test_paced_chunks_arrive_before_the_next_is_due


class ChromiumX11Test(RouteChecks, LostKeyChecks, _ChromiumX11Case):
    # Chromium is not in the undo table.
    undoable = False

    def test_password_field_is_not_flagged_and_drops_commits(self):
        # Chromium gives a password field GTK's simple context, not the
        # module's: the daemon keeps the page's context, unflagged, and
        # what is committed there never reaches the field.
        field = CHROMIUM_FIELDS.index("password") + 1
        self.app.focus(field)
        number, reachable, kinds = self.owner.context()[:3]
        self.assertEqual((reachable, kinds), (True, []))
        self.assertEqual(self.owner.commit(number, SECRET),
                         (0, 0, len(SECRET)))
        pump(SHOW_S)
        self.app.command("state")
        self.app.wait_state(lambda s: s["focus"] == field,
                            what="the password field focused")
        self.assertEqual(self.app.inserts(field), [])
        self.assertEqual(self.app.text(field), "")


if __name__ == "__main__":
    unittest.main()
