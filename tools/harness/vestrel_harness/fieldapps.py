# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Handles on the field applications (gtk_field.py, qt_field.py) that
also note when each of their reports arrived, and run in a Wayland
session on one route to the daemon, or under X.

Routes: "native", the compositor's text-input protocol, no program name
(GTK 3 and GTK 4 on sway and phoc: text-input-v3 to input-method-v2,
frontend "wayland_v2"; on KWin GTK's text-input-v3 and Qt's text-input-v2
to input-method-v1, frontend "wayland"); "dbus", the toolkit's fcitx module
on the daemon's D-Bus frontend (frontend "dbus", the program name of the
application), the only route under X.
"""

import os
import shutil
import time


from .gtkapp import DEBIAN_PYTHON, GtkFieldApp, gtk_argv
from .waiting import pump
from .xserver import focus_window

_HERE = os.path.dirname(os.path.abspath(__file__))
ROUTES = ("native", "dbus")
# How long GTK 4 may take to bind the text input after a field's focus.
_BIND_S = 0.1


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
        program: the program name the daemon reports for its contexts.
    """

    def __init__(self, session, argv, env, name, route, program):
        self.route = route
        self.arrivals = []
        self._session = session
        self._start(session, argv, env, name,
                    program if route == "dbus" else "")

    def wait_ready(self, timeout=30.0):
        """Waits until the window has keyboard focus (GNOME Shell's
        animations, which keep it from a window, stretch on a busy
        machine). On Wayland no late display message takes a context's
        focus away, so a field can be focused right then (``focus``)."""
        self._session.wait_active(
            lambda: self.state and self.state["active"],
            "GTK application: an active window", timeout)


class Gtk4NativeFieldApp(WaylandFieldApp):
    """GTK 4 on sway's native route. GTK 4 binds Wayland's text input only
    when a field first gets focus, after its window got the keyboard, and
    sway 1.7 tells a text input of the keyboard focus only when that focus
    moves: so the first time a field is focused, sway switches away from
    the window's workspace and back, as a user switching workspaces would.
    """

    _keyboard_entered = False

    def focus(self, field, timeout=5.0):
        if field and not self._keyboard_entered:
            self._move_focus(field, timeout)
            # Time for the text input's binding to reach sway.
            pump(_BIND_S)
            self._session.sway("workspace 2; workspace 1")
            self._keyboard_entered = True
        super().focus(field, timeout)


class X11QtFieldApp(TimedReports, GtkFieldApp):
    """qt_field.py under X, built by ``qt_on_x11``. Qt does not take the X
    input focus itself: with no window manager, the window is given it as
    a click would."""

    def __init__(self, session, argv, env, name, program):
        self.arrivals = []
        self._session = session
        self._start(session, argv, env, name, program)

    def wait_ready(self, timeout=15.0):
        """Waits until the window has keyboard focus. Qt's module creates
        its window's input context at the first focus of a field."""
        focus_window(self._session, self.child.pid, timeout)
        self.wait_state(lambda s: s["active"], timeout, "an active window")


def gtk_on_wayland(session, route, program="kate", gtk=3,
                   password_entry=False, form=False):
    """gtk_field.py on GTK ``gtk`` (3 or 4) and ``route``: "native"
    without GTK_IM_MODULE, "dbus" with GTK_IM_MODULE=fcitx; ``form`` makes
    field 1 an Entry."""
    _check_route(route)
    extra = {"GDK_BACKEND": "wayland", "NO_AT_BRIDGE": "1",
             "GSETTINGS_BACKEND": "keyfile"}
    if route == "dbus":
        extra["GTK_IM_MODULE"] = "fcitx"
    env = session.app_env(**extra)
    _steady_gtk_cursor(env["XDG_CONFIG_HOME"])
    handle = Gtk4NativeFieldApp if (gtk, route, session.compositor) == \
        (4, "native", "sway") else WaylandFieldApp
    return handle(session, gtk_argv(program, gtk, password_entry, form),
                  env, f"gtk{gtk}-{route}-{program}", route, program)


def _check_route(route):
    if route not in ROUTES:
        raise ValueError(f"route is one of {ROUTES}")


def _steady_gtk_cursor(config_home):
    """GTK on Wayland takes cursor blinking from GSettings: with it off,
    screenshots differ only where the input panel is."""
    directory = os.path.join(config_home, "glib-2.0", "settings")
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "keyfile"), "w") as f:
        f.write("[org/gnome/desktop/interface]\ncursor-blink=false\n")


def qt_on_wayland(session, program="Telegram", qt=5, password_entry=False,
                  route="dbus"):
    """qt_field.py on Qt ``qt`` (5 or 6) and ``route``: "dbus" with
    QT_IM_MODULE=fcitx; "native" without it, Qt's text-input-v2, which of
    the compositors here only KWin offers."""
    _check_route(route)
    extra = {"QT_QPA_PLATFORM": "wayland"}
    if route == "dbus":
        extra["QT_IM_MODULE"] = "fcitx"
    argv = _qt_argv(session, program, qt, password_entry)
    return WaylandFieldApp(session, argv, session.app_env(**extra),
                           f"qt{qt}-{route}-{program}", route, program)


def qt_on_x11(session, program="Telegram", qt=6, password_entry=False):
    """qt_field.py on Qt ``qt`` (5 or 6) under the X display of a
    ``Session(x11=True)``, on the D-Bus route."""
    env = session.app_env(QT_QPA_PLATFORM="xcb", QT_IM_MODULE="fcitx")
    argv = _qt_argv(session, program, qt, password_entry)
    return X11QtFieldApp(session, argv, env, f"qt{qt}-x11-{program}",
                         program)


def _qt_argv(session, program, qt, password_entry):
    """Qt's fcitx module reports the name of the executable as the program,
    so the interpreter runs under ``program``'s name: a link to it in the
    session's dir."""
    if qt not in (5, 6):
        raise ValueError("qt is 5 or 6")
    return [_interpreter_named(session.workdir, program),
            os.path.join(_HERE, "qt_field.py"), program] + \
        (["password"] if password_entry else []) + \
        (["qt6"] if qt == 6 else [])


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



def field_app_on_wayland(session, toolkit, route, program,
                         password_entry=False):
    """The field application of ``toolkit`` ("gtk3", "gtk4", "qt5" or
    "qt6") on ``route`` in a ``WaylandSession``."""
    family, version = toolkit[:-1], int(toolkit[-1])
    if family == "gtk":
        return gtk_on_wayland(session, route, program, version,
                              password_entry)
    if family == "qt":
        return qt_on_wayland(session, program, version, password_entry,
                             route)
    raise ValueError(f"no toolkit {toolkit}")
