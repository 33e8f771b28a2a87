# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Handles on the field applications (gtk_field.py, qt_field.py) that
also note when each of their reports arrived, and run in a Wayland
session on one route to the daemon.

Routes: "native", the compositor's text-input protocol (GTK 3 on sway:
text-input-v3 to input-method-v2, frontend "wayland_v2", no program name);
"dbus", the toolkit's fcitx module on the daemon's D-Bus frontend
(frontend "dbus", the program name of the application).
"""

import os
import shutil
import time


from .gtkapp import DEBIAN_PYTHON, GtkFieldApp

_HERE = os.path.dirname(os.path.abspath(__file__))
ROUTES = ("native", "dbus")
FRONTENDS = {"native": "wayland_v2", "dbus": "dbus"}


class TimedReports:
    """Notes the arrival time (time.monotonic) of every report."""

    arrivals = None

    def _on_line(self, line):
        if self.arrivals is None:
            self.arrivals = []
        super()._on_line(line)
        self.arrivals.append(time.monotonic())

    def timed_inserts(self, field):
        """``(arrival, text)`` of every insertion into ``field``."""
        return [(when, message["text"]) for when, message in
                zip(self.arrivals or [], self.messages)
                if message["event"] == "insert" and
                message["field"] == field]


class TimedGtkFieldApp(TimedReports, GtkFieldApp):
    """``GtkFieldApp`` under X whose reports carry arrival times."""


class WaylandFieldApp(TimedReports, GtkFieldApp):
    """A field application in a ``WaylandSession``, reporting like
    ``GtkFieldApp`` (whose reading of the reports and focus handling it
    shares); build it with ``gtk_on_wayland`` or ``qt_on_wayland``.

    Attributes:
        route: "native" or "dbus".
        frontend: the daemon's frontend of its contexts.
        program: the program name the daemon reports for its contexts.
    """

    def __init__(self, session, argv, env, name, route, program):
        self.route = route
        self.frontend = FRONTENDS[route]
        self.arrivals = []
        self._start(session, argv, env, name,
                    program if route == "dbus" else "")

    def wait_ready(self, timeout=15.0):
        """Waits until the window has keyboard focus. On Wayland no late
        display message takes a context's focus away, so a field can be
        focused right then (``focus``)."""
        self.wait_state(lambda s: s["active"], timeout, "an active window")


def gtk_on_wayland(session, route, program="kate"):
    """gtk_field.py on ``route``: "native" without GTK_IM_MODULE, "dbus"
    with GTK_IM_MODULE=fcitx."""
    if route not in ROUTES:
        raise ValueError(f"route is one of {ROUTES}")
    extra = {"GDK_BACKEND": "wayland", "NO_AT_BRIDGE": "1",
             "GSETTINGS_BACKEND": "keyfile"}
    if route == "dbus":
        extra["GTK_IM_MODULE"] = "fcitx"
    env = session.app_env(**extra)
    _steady_gtk_cursor(env["XDG_CONFIG_HOME"])
    return WaylandFieldApp(
        session, [DEBIAN_PYTHON, os.path.join(_HERE, "gtk_field.py"),
                  program], env, f"gtk-{route}-{program}", route, program)


def _steady_gtk_cursor(config_home):
    """GTK on Wayland takes cursor blinking from GSettings: with it off,
    screenshots differ only where the input panel is."""
    directory = os.path.join(config_home, "glib-2.0", "settings")
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "keyfile"), "w") as f:
        f.write("[org/gnome/desktop/interface]\ncursor-blink=false\n")


def qt_on_wayland(session, program="Telegram"):
    """qt_field.py on the D-Bus route (QT_IM_MODULE=fcitx): Qt 5 speaks no
    native Wayland input-method protocol to Fcitx5.

    Qt's fcitx module reports the name of the executable as the program, so
    the interpreter runs under ``program``'s name: a link to it in the
    session's dir."""
    interpreter = _interpreter_named(session.workdir, program)
    env = session.app_env(QT_QPA_PLATFORM="wayland", QT_IM_MODULE="fcitx")
    return WaylandFieldApp(
        session, [interpreter, os.path.join(_HERE, "qt_field.py"), program],
        env, f"qt-{program}", "dbus", program)


def _interpreter_named(workdir, program):
    directory = os.path.join(workdir, "bin")
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, program)
    if not os.path.exists(path):
        real = os.path.realpath(DEBIAN_PYTHON)
        try:
            os.link(real, path)
        except OSError:
            shutil.copy2(real, path)
    return path

