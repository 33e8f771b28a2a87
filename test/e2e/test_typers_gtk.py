# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Typers into GTK 3 under Xvfb: a login form, and a picker under openbox
that activates the window it noted before it types."""

import os
import unittest

from routechecks import X11Case
from typercase import (LINKS, REAL, XDOTOOL, XDOTOOL_LOGINS, XDOTOOL_OWN,
                       DOTOOL, YDOTOOL, FormChecks, clear_form, run_typer)
from vestrel_harness import GtkFieldApp
from vestrel_harness.xterm import XIM_ADDONS, XtermReader


class GtkTypersTest(FormChecks, X11Case):
    own_tool = "xdotool"

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session()
        self.app = GtkFieldApp(self.session, "xed", form=True)
        self.addCleanup(self.app.quit)
        self.app.wait_ready()

    def runs(self):
        return [("xdotool", XDOTOOL, REAL["xdotool"]),
                ("xdotool", XDOTOOL_OWN, None),
                ("ydotool", YDOTOOL, None), ("dotool", DOTOOL, None)]


    def test_password_typer_tabs_to_the_next_field_and_submits(self):
        own = os.path.join(LINKS, "xdotool")
        self.check_password_typer([own, REAL["xdotool"]], XDOTOOL_LOGINS[:1])
        # The real xdotool types on while GTK moves the focus after the
        # Tab: what follows does not reliably reach field 2.
        self.check_password_typer([own], XDOTOOL_LOGINS[1:])


    def test_what_arrived_is_told_when_the_rest_cannot_go(self):
        # From the last field a Tab goes on to the button, no field.
        clear_form(self.app)
        self.app.focus(2)
        status, output = self.typer([os.path.join(LINKS, "xdotool"), "type",
                                     "--args", "1", "ab", "key", "Tab",
                                     "type", "cd"])
        self.assertEqual((status, output), (1, (
            "xdotool: 2 characters and 1 key arrived, then: no field has "
            "focus, or its client turned the input method off (code 3)\n")))
        self.assertEqual(self.app.state["fields"], ["", "ab"])


class PickerTest(X11Case):
    """An emoji picker under a window manager: it notes the active window,
    shows its own menu (here an xterm) and types the choice after
    activating the noted window again, all through xdotool."""

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session(XIM_ADDONS)
        self.session.spawn(["openbox"], env=self.session.app_env())
        self.app = GtkFieldApp(self.session, "xed", form=True)
        self.addCleanup(self.app.quit)
        self.app.wait_ready()
        self.menu = XtermReader(self.session)
        self.addCleanup(self.menu.quit)

    def window_of(self, pid):
        status, output = run_typer(self.session, [
            REAL["xdotool"], "search", "--sync", "--onlyvisible", "--pid",
            str(pid)])
        self.assertEqual(status, 0, output)
        return output.split()[0]

    def test_choice_goes_to_the_window_noted_before_the_menu(self):
        xdotool = os.path.join(LINKS, "xdotool")
        for program, choice in ((xdotool, ":) 😀"), (REAL["xdotool"], ":)")):
            with self.subTest(program=program):
                clear_form(self.app)
                # The window id, printed by the real xdotool through the
                # stand-in as the picker reads it.
                status, noted = run_typer(self.session,
                                          [xdotool, "getactivewindow"])
                self.assertEqual(status, 0, noted)
                self.assertEqual(noted.split(),
                                 [self.window_of(self.app.child.pid)])
                if self.menu.child is None:
                    self.menu.wait_ready()
                # The real xdotool may warn while the window manager
                # moves the activation along; its status tells.
                menu = self.window_of(self.menu.child.pid)
                self.assertEqual(run_typer(self.session, [
                    REAL["xdotool"], "windowactivate", "--sync", menu])[0], 0)
                self.app.wait_state(lambda s: not s["active"],
                                    what="the menu over the field")
                received = len(self.menu.received)
                status, output = run_typer(self.session, [
                    program, "windowactivate", "--sync", noted.strip(),
                    "type", "--clearmodifiers", choice])
                self.assertEqual(status, 0, output)
                self.app.wait_state(lambda s: s["fields"][0] == choice,
                                    what=f"{choice!r} in field 1")
                self.assertEqual(self.menu.received[received:], b"")


if __name__ == "__main__":
    unittest.main()
