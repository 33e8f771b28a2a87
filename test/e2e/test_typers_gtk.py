# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Typers into GTK 3 under Xvfb: a login form, and a picker under openbox
that activates the window it noted before it types."""

import os
import unittest

from routechecks import X11Case
from typercase import LINKS, PickerChecks, X11FormChecks
from vestrel_harness import GtkFieldApp


class GtkTypersTest(X11FormChecks, X11Case):
    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session()
        self.app = GtkFieldApp(self.session, "xed", form=True)
        self.addCleanup(self.app.quit)
        self.app.wait_ready()

    def test_what_arrived_is_told_when_the_rest_cannot_go(self):
        # From the last field a Tab goes on to the button, no field.
        self.app.clear()
        self.app.focus(2)
        status, output = self.typer([os.path.join(LINKS, "xdotool"), "type",
                                     "--args", "1", "ab", "key", "Tab",
                                     "type", "cd"])
        self.assertEqual((status, output), (1, (
            "xdotool: 2 characters and 1 key arrived, then: no field has "
            "focus, or its client turned the input method off (code 3)\n")))
        self.assertEqual(self.app.state["fields"], ["", "ab"])


class PickerTest(PickerChecks, X11Case):
    def start_app(self):
        return GtkFieldApp(self.session, "xed", form=True)


if __name__ == "__main__":
    unittest.main()
