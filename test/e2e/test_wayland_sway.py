# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into real GTK 3 and Qt 5 applications under sway: GTK on the
native route (text-input-v3 to input-method-v2) and on the D-Bus route,
Qt on the D-Bus route."""

import unittest

from routechecks import FieldAppCase, KeyChecks, RouteChecks, WaylandCase
from vestrel_harness import wait_until
from vestrel_harness.fieldapps import gtk_on_wayland, qt_on_wayland
from vestrel_harness.panelmonitor import PanelMonitor


class SwayAppCase(FieldAppCase, WaylandCase):
    """sway with one application, its first field focused."""

    def start_route_session(self):
        return self.start_wayland_session("sway")


class ToolkitPanelChecks:
    """On the D-Bus route the toolkit's module draws the panel itself."""

    def test_cue_reaches_the_toolkit_and_is_drawn(self):
        monitor = PanelMonitor(self.session.bus_address)
        self.addCleanup(monitor.close)
        # The panel hangs below the cursor at the start of the first field,
        # at the window's top left.
        self.check_cue_drawn(lambda box: box[0] < 150 and box[1] < 200)
        # The monitor may see the last update a moment after the screen.
        wait_until(lambda: len(monitor.panels) >= 3, what="three panels")
        self.assertEqual(
            [(p["aux_up"], p["preedit"], p["aux_down"])
             for p in monitor.panels],
            [("Говорите", "…слушаю", ""),
             ("Говорите, я слушаю внимательно", "…слушаю", "🎤 rec"),
             ("", "", "")])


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
