# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into a real GTK 4 application: under Xvfb through GTK 4's
fcitx module (the D-Bus route), and under sway on the native route
(text-input-v3 to input-method-v2). Field 2 is a PasswordEntry."""

import unittest

from routechecks import (FieldAppCase, KeyChecks, LostKeyChecks,
                         RouteChecks, SecretFieldChecks, WaylandCase, X11Case)
from vestrel_harness.fieldapps import TimedGtkFieldApp, gtk_on_wayland


class Gtk4X11Test(RouteChecks, SecretFieldChecks, LostKeyChecks,
                  FieldAppCase, X11Case):
    program, frontend = "xed", "dbus"

    def start_route_session(self):
        return self.start_x11_session()

    def start_app(self):
        return TimedGtkFieldApp(self.session, "xed", password_entry=True,
                                gtk=4)


class Gtk4NativeTest(RouteChecks, SecretFieldChecks, KeyChecks, FieldAppCase,
                     WaylandCase):
    # The protocol does not name the application, kate or not.
    program, frontend = "", "wayland_v2"
    # Its keys go through a virtual keyboard that sends no modifiers.
    modifiers = False
    # The native route also hands over the text-input's sensitive hint.
    secret_kinds = ["password", "sensitive"]

    def start_route_session(self):
        return self.start_wayland_session("sway")

    def start_app(self):
        return gtk_on_wayland(self.session, "native", "kate", gtk=4,
                              password_entry=True)


if __name__ == "__main__":
    unittest.main()
