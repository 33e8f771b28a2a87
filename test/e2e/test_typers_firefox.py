# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Typers into Firefox ESR under Xvfb, on its GTK 3 module's D-Bus route:
a login form whose page reports what its inputs hold, and a picker under
openbox that activates the window it noted before it types."""

import os
import unittest

from routechecks import X11Case
from typercase import LINKS, XDOTOOL_LOGINS, PickerChecks, X11FormChecks
from vestrel_harness import wait_until
from vestrel_harness.firefox import FirefoxFieldApp


class FirefoxTypersTest(X11FormChecks, X11Case):
    # The real xdotool drops the second of two equal letters in Firefox
    # now and then ("Helo, world"): the stand-in is held to the text.
    real = None

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session()
        self.app = FirefoxFieldApp(self.session)
        self.addCleanup(self.app.quit)
        self.app.wait_ready()

    def test_password_typer_tabs_to_the_next_field_and_submits(self):
        # Firefox can move the focus after a Tab later than the typer
        # waits after a key, and the password then lands in field 1
        # ("userpass"): each run here waits for what the one before did,
        # as a typer that saw the keys handled would.
        user, tab, password, enter = XDOTOOL_LOGINS[0]
        xdotool = os.path.join(LINKS, "xdotool")
        before = self.app.activations(2)
        self.reset()
        self.play(xdotool, [user])
        self.app.wait_state(lambda s: s["fields"] == ["user", ""],
                            what="user in field 1")
        self.play(xdotool, [tab])
        self.app.wait_state(lambda s: s["focus"] == 2, what="field 2")
        self.play(xdotool, [password, enter])
        self.app.wait_state(lambda s: s["fields"] == ["user", "pass"],
                            what="user in field 1, pass in field 2")
        wait_until(lambda: self.app.activations(2) == before + 1,
                   what="Return in field 2")


class FirefoxPickerTest(PickerChecks, X11Case):
    def start_app(self):
        return FirefoxFieldApp(self.session)


if __name__ == "__main__":
    unittest.main()
