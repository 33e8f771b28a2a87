# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""wtype on sway's native route (text-input-v3 to input-method-v2): into
GTK 4, and into Firefox ESR on Wayland."""

import os
import unittest

from routechecks import WaylandCase
from typercase import LINKS, WTYPE, WTYPE_LOGINS, WTYPE_MORE, FormChecks
from vestrel_harness.fieldapps import gtk_on_wayland
from vestrel_harness.firefox import FirefoxFieldApp


class SwayWtypeChecks(FormChecks):
    """Mixed into a ``WaylandCase`` whose ``start_app()`` starts a login
    form on sway's native route."""
    own_tool = "wtype"

    def setUp(self):
        super().setUp()
        self.session = self.start_wayland_session("sway")
        self.app = self.start_app()
        self.addCleanup(self.app.quit)
        self.app.wait_ready()

    def runs(self):
        return [("wtype", WTYPE + WTYPE_MORE, None)]

    def test_what_arrived_is_told_when_the_rest_cannot_go(self):
        # sway's native route drops modifiers: a chord is refused, not
        # sent as its bare key.
        self.app.clear()
        status, output = self.typer([os.path.join(LINKS, "wtype"), "abc",
                                     "-M", "ctrl", "a", "-m", "ctrl"])
        self.assertEqual((status, output), (1, (
            "wtype: 3 characters and 0 keys arrived, then: the field's route "
            "drops modifiers, so a chord with one would arrive as its bare "
            "key: nothing was sent (code 7)\n")))
        self.wait_shown("abc")

    def test_password_typer_tabs_to_the_next_field_and_submits(self):
        self.check_password_typer([os.path.join(LINKS, "wtype")],
                                  WTYPE_LOGINS)


class Gtk4SwayTypersTest(SwayWtypeChecks, WaylandCase):
    def start_app(self):
        return gtk_on_wayland(self.session, "native", "kate", gtk=4,
                              form=True)


class FirefoxSwayTypersTest(SwayWtypeChecks, WaylandCase):
    """Firefox ESR with MOZ_ENABLE_WAYLAND=1; every run starts when the
    one before has ended, with no wait for its effect. The real wtype is
    not run beside the stand-in: its virtual keyboard brings a keymap of
    its own to the seat, after which neither its keys nor the daemon's
    forwarded ones arrive (its revising dictation left "hello wold"), and
    under load it drops characters of plain texts too ("from apipe")."""

    def start_app(self):
        return FirefoxFieldApp(self.session)


if __name__ == "__main__":
    unittest.main()
