# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Harness for running the vestrel addon for real.

A ``Session`` starts a private dbus-daemon, optionally Xvfb, and the real
fcitx5 daemon with the addon; ``Companion`` (the owner of vestrel.Vestrel)
and ``stranger`` call the addon's object; ``FrontendApp`` and
``EditorField`` are an application and its text fields on Fcitx5's D-Bus
frontend; ``GtkFieldApp`` runs a real GTK 3 or GTK 4 application with two
fields. Everything on the test side is handled on GLib's default main
context, while ``pump`` or ``wait_until`` runs.

    from vestrel_harness import Session, Companion, FrontendApp, wait_until

    with Session() as session:
        companion = Companion(session.bus_address)
        field = FrontendApp(session.bus_address, "xed").field()
        field.focus_in()
        number, live = companion.wait_focus()
        companion.commit(number, "text")
        wait_until(lambda: field.text == "text")
"""

from . import capability
from .companion import Caller, Companion, OWNER_NAME, stranger
from .controller import (focused_context, input_contexts,
                         switch_input_method)
from .daemon import DaemonLog
from .frontend import EditorField, FrontendApp
from .frontend_process import FrontendProcess
from .gtkapp import GtkFieldApp
from .paths import (build_addon_dirs, build_dir, install_tree,
                    sanitizer_environment)
from .processes import become_subreaper, leftover_children, resident_kib
from .session import Session
from .waiting import pump, wait_until

__all__ = [
    "Caller", "Companion", "DaemonLog", "EditorField", "FrontendApp",
    "FrontendProcess", "GtkFieldApp", "OWNER_NAME", "Session",
    "become_subreaper", "build_addon_dirs", "build_dir", "capability",
    "focused_context", "input_contexts", "install_tree", "leftover_children",
    "pump", "resident_kib", "sanitizer_environment", "stranger",
    "switch_input_method", "wait_until",
]
