# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into a real Qt 6 application under Xvfb, through Qt 6's
fcitx module (the D-Bus route). Field 2 is a QLineEdit in password echo
mode; field 1 has focus first, since Qt flags a password field only from
its second focus-in when it is the first field focused in its window."""

import unittest

from routechecks import (FieldAppCase, KeyChecks, RouteChecks,
                         SecretFieldChecks, X11Case)
from vestrel_harness.fieldapps import qt_on_x11


class Qt6X11Test(RouteChecks, SecretFieldChecks, FieldAppCase, X11Case):
    program, frontend = "Telegram", "dbus"
    # Qt marks a password field as sensitive data, too.
    secret_kinds = ["password", "sensitive"]

    def start_route_session(self):
        return self.start_x11_session()

    def start_app(self):
        return qt_on_x11(self.session, "Telegram", qt=6, password_entry=True)


class Qt6X11KeyTest(KeyChecks, FieldAppCase, X11Case):
    """Field 1 is a QLineEdit, field 2 a QPlainTextEdit."""
    program = "Telegram"
    single_line, multi_line = 1, 2

    def start_route_session(self):
        return self.start_x11_session()

    def start_app(self):
        return qt_on_x11(self.session, "Telegram", qt=6)


if __name__ == "__main__":
    unittest.main()
