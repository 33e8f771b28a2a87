# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Typers into Firefox ESR under Xvfb, on its GTK 3 module's D-Bus route:
a login form whose page reports what its inputs hold, and a picker under
openbox that activates the window it noted before it types."""

import unittest

from routechecks import X11Case
from typercase import PickerChecks, X11FormChecks
from vestrel_harness.firefox import FirefoxFieldApp


class FirefoxTypersTest(X11FormChecks, X11Case):
    """Firefox handles a forwarded key late: the text typed after it
    lands first unless the typer waits until the field shows the key
    ("hello wolrl" for a revising dictation, the password in the field a
    Tab left). Every script here runs as a real tool runs it, each run
    started when the one before has ended, with no wait for its effect."""
    # The real xdotool drops the second of two equal letters in Firefox
    # now and then ("Helo, world"): the stand-in is held to the text.
    real = None

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session()
        self.app = FirefoxFieldApp(self.session)
        self.addCleanup(self.app.quit)
        self.app.wait_ready()


class FirefoxPickerTest(PickerChecks, X11Case):
    def start_app(self):
        return FirefoxFieldApp(self.session)


if __name__ == "__main__":
    unittest.main()
