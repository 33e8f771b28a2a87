# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3 and Qt 5 applications under sway: GTK on the
native route (text-input-v3 to input-method-v2) and on the D-Bus route,
Qt on the D-Bus route."""

import unittest

from routechecks import (FieldAppCase, KeyChecks, RouteChecks,
                         ToolkitPanelChecks, WaylandCase)
from vestrel_harness.fieldapps import gtk_on_wayland, qt_on_wayland


class SwayAppCase(FieldAppCase, WaylandCase):
    """sway with one application, its first field focused."""

    def start_route_session(self):
        return self.start_wayland_session("sway")

    @staticmethod
    def cue_near(box):
        # The panel hangs below the cursor at the start of the first field,
        # at the window's top left.
        return box[0] < 150 and box[1] < 200


class GtkNativeTest(RouteChecks, KeyChecks, SwayAppCase):
    # The protocol does not name the application, kate or not.
    program, frontend = "", "wayland_v2"
    # Its keys go through a virtual keyboard that sends no modifiers.
    modifiers = False

    def start_app(self):
        return gtk_on_wayland(self.session, "native", "kate")

    def test_cue(self):
        self.skipTest("sway 1.7 shows no input-method popups: the panel of "
                      "the native route is never on screen")


class GtkDBusTest(RouteChecks, ToolkitPanelChecks, KeyChecks, SwayAppCase):
    program, frontend = "kate", "dbus"

    def start_app(self):
        return gtk_on_wayland(self.session, "dbus", "kate")


class QtDBusTest(RouteChecks, ToolkitPanelChecks, KeyChecks, SwayAppCase):
    program, frontend = "Telegram", "dbus"
    # Field 1 is a QLineEdit, field 2 a QPlainTextEdit.
    single_line, multi_line = 1, 2

    def start_app(self):
        return qt_on_wayland(self.session, "Telegram")


if __name__ == "__main__":
    unittest.main()
