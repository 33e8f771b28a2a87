# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Typers into Firefox ESR under Xvfb, on its GTK 3 module's D-Bus route:
a login form whose page reports what its inputs hold, and a picker under
openbox that activates the window it noted before it types."""

import os
import unittest

from routechecks import X11Case
from typercase import (LINKS, XDOTOOL, XDOTOOL_LOGINS, XDOTOOL_OWN,
                       PickerChecks, X11FormChecks)
from vestrel_harness import wait_until
from vestrel_harness.firefox import FirefoxFieldApp


def pressing_keys(script):
    return any("key" in args for args, _ in script)


class FirefoxTypersTest(X11FormChecks, X11Case):
    """Firefox handles a forwarded key later than the typers wait after
    one: the text typed next can land before it ("hello wolrl" for a
    revising dictation, the password in the field a Tab left). Scripts
    with keys run here with a wait for each run's effect before the next,
    as a typer that saw its keys handled would; those with keys and text
    on one command line cannot."""
    # The real xdotool drops the second of two equal letters in Firefox
    # now and then ("Helo, world"): the stand-in is held to the text.
    real = None

    def runs(self):
        return [("xdotool", [entry for entry in XDOTOOL
                             if not pressing_keys(entry[1])], None),
                ("xdotool", XDOTOOL_OWN, None)]

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session()
        self.app = FirefoxFieldApp(self.session)
        self.addCleanup(self.app.quit)
        self.app.wait_ready()

    def test_revising_dictation(self):
        revising = dict((name, script) for name, script, _ in XDOTOOL)[
            "revising dictation"]
        xdotool = os.path.join(LINKS, "xdotool")
        self.reset()
        for step, text in zip(revising, ["hello wold", "hello wo",
                                         "hello world"]):
            self.play(xdotool, [step])
            self.wait_shown(text)

    def test_password_typer_tabs_to_the_next_field_and_submits(self):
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
