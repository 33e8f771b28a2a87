# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""wtype into GTK 4 on sway's native route (text-input-v3 to
input-method-v2)."""

import os
import unittest

from routechecks import WaylandCase
from typercase import LINKS, WTYPE, FormChecks, clear_form, step
from vestrel_harness.fieldapps import gtk_on_wayland


class Gtk4SwayTypersTest(FormChecks, WaylandCase):
    own_tool = "wtype"

    def setUp(self):
        super().setUp()
        self.session = self.start_wayland_session("sway")
        self.app = gtk_on_wayland(self.session, "native", "kate", gtk=4,
                                  form=True)
        self.addCleanup(self.app.quit)
        self.app.wait_ready()

    def runs(self):
        return [("wtype", WTYPE, None)]

    def test_what_arrived_is_told_when_the_rest_cannot_go(self):
        # sway's native route drops modifiers: a chord is refused, not
        # sent as its bare key.
        clear_form(self.app)
        status, output = self.typer([os.path.join(LINKS, "wtype"), "abc",
                                     "-M", "ctrl", "a", "-m", "ctrl"])
        self.assertEqual((status, output), (1, (
            "wtype: 3 characters and 0 keys arrived, then: the field's route "
            "drops modifiers, so a chord with one would arrive as its bare "
            "key: nothing was sent (code 7)\n")))
        self.wait_shown("abc")

    def test_password_typer_tabs_to_the_next_field_and_submits(self):
        self.check_password_typer(
            [os.path.join(LINKS, "wtype")],
            [[step("user", "-k", "Tab", "pass", "-k", "Return")]])


if __name__ == "__main__":
    unittest.main()
