# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""wtype on sway's native route (text-input-v3 to input-method-v2): into
GTK 4, and into Firefox ESR on Wayland."""

import os
import shutil
import unittest

from routechecks import WaylandCase
from typercase import (LINKS, WTYPE, WTYPE_LOGINS, WTYPE_MORE, FormChecks,
                       clear_form)
from vestrel_harness.fieldapps import gtk_on_wayland
from vestrel_harness.firefox import FirefoxFieldApp


REAL_WTYPE = shutil.which("wtype")
# The scripts of WTYPE the real wtype types faithfully into Firefox.
REAL_TEXTS = ("text", "paced, after --", "standard input")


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
        clear_form(self.app)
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
    one before has ended, with no wait for its effect."""

    def start_app(self):
        return FirefoxFieldApp(self.session)

    @unittest.skipUnless(REAL_WTYPE, "the real wtype is not installed")
    def test_the_real_wtype_types_the_same_texts(self):
        """Only texts: the real wtype's virtual keyboard brings a keymap of
        its own to the seat, after which its keys, and the daemon's
        forwarded ones, no longer arrive (its revising dictation left
        "hello wold"). Its session is this test's alone."""
        texts = [entry for entry in WTYPE if entry[0] in REAL_TEXTS]
        self.check_scripts("wtype", texts, REAL_WTYPE)


if __name__ == "__main__":
    unittest.main()
