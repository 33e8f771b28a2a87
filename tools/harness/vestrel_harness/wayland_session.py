# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A private Wayland session: bus, compositor and fcitx5."""

from .gnome_shell import leave_overview, start_gnome_shell
from .kwin import start_kwin
from .launched import WAYLAND_NAME
from .mutter import start_mutter
from .phoc import start_phoc
from .session import Session
from .sway import start_sway, swaymsg
from .weston import start_weston
from .waiting import wait_until
from .xserver import start_xvfb

# The daemon's Wayland connection and its input-method frontends, and the
# daemon's own panel where the compositor shows it.
_WAYLAND_ADDONS = ("wayland", "waylandim")
_PANEL_ADDONS = ("classicui",)
# Compositors that start the daemon themselves as their input method (the
# only one they give input-method-v1), and those to which the daemon
# connects as a client, started before it.
_LAUNCHING = {"weston": start_weston, "kwin": start_kwin}
_HOSTING = {"sway": start_sway, "phoc": start_phoc, "mutter": start_mutter}
# GNOME Shell reaches the daemon over IBus, whose address the daemon
# gives when it runs: it starts after the daemon.
_IBUS_ADDONS = ("ibusfrontend",)
# Those nested in an X display, and those that show the daemon's panel.
_NESTED = ("weston", "kwin", "phoc", "mutter", "gnome-shell")
_SHOWING_PANEL = ("weston", "kwin")
COMPOSITORS = tuple(_HOSTING) + tuple(_LAUNCHING) + ("gnome-shell",)
# How long a window may take to get the keyboard once nothing keeps it.
_ACTIVATE_S = 2.0


class WaylandSession(Session):
    """A throwaway session on a real compositor, used like ``Session``::

        with WaylandSession("sway") as session:
            session.bus_address, session.wayland_display, session.log

    "sway": sway headless as the user nobody, and fcitx5 started after it
    with its Wayland addons (input-method-v2 for native clients); the
    D-Bus frontend serves GTK and Qt with their fcitx modules. "phoc": the
    same with phoc nested in Xvfb; "mutter": the same with mutter nested
    in Xvfb, where only the D-Bus route reaches the daemon.

    "weston", "kwin": Xvfb, the compositor nested in it, and fcitx5
    started by the compositor as its input method (input-method-v1) with
    the classic panel, which the compositor draws.

    "gnome-shell": Xvfb, fcitx5 with its IBus frontend, a private system
    bus and GNOME Shell nested in Xvfb, through which native fields reach
    the daemon.

    For a compositor nested in X, ``display`` is the X display (for
    screenshots and the pointer), never given to the applications.

    Other arguments are those of ``Session``, except ``x11``.
    """

    def __init__(self, compositor="sway", **options):
        if compositor not in COMPOSITORS:
            raise ValueError(f"compositor is one of {COMPOSITORS}")
        super().__init__(**options)
        self.compositor = compositor
        self.wayland_display = None

    def _start_display(self, env):
        env.pop("DISPLAY", None)
        if self.compositor in _NESTED:
            xvfb, self.display = start_xvfb(self.workdir, env)
            self._children.append(xvfb)
        if self.compositor == "gnome-shell":
            return _IBUS_ADDONS
        if self.compositor in _HOSTING:
            # A nested one is told its X display.
            nested = (self.display,) if self.display else ()
            child, self.wayland_display = _HOSTING[self.compositor](
                self.workdir, env, *nested)
            self._children.append(child)
            env["WAYLAND_DISPLAY"] = self.wayland_display
        return _WAYLAND_ADDONS + (_PANEL_ADDONS if self.compositor in
                                  _SHOWING_PANEL else ())

    def _start_daemon(self, env, addons):
        if self.compositor in _HOSTING:
            super()._start_daemon(env, addons)
            return
        if self.compositor == "gnome-shell":
            super()._start_daemon(env, addons)
            children, self.wayland_display = start_gnome_shell(
                self.workdir, env, self.display)
            self._children += children
            return
        compositor, daemon, self.log = _LAUNCHING[self.compositor](
            self.workdir, env, self.display, self.addon_dir, self.data_dir,
            addons, self.log_rules)
        self.wayland_display = WAYLAND_NAME
        # Stopped newest first: the compositor, then the daemon it started.
        self._children += [daemon, compositor]
        self._daemon = daemon

    def stop_daemon(self):
        if self.compositor in _LAUNCHING:
            raise RuntimeError(f"{self.compositor} starts its input method "
                               "again")
        return super().stop_daemon()

    def wait_active(self, active, what, timeout=15.0):
        """Waits until ``active()`` tells that a window has the keyboard.
        GNOME Shell starts in its overview, which keeps every window from
        it: then Escape is pressed, as a user would, until it has."""
        if self.compositor != "gnome-shell":
            wait_until(active, timeout, what)
            return
        for _ in range(int(timeout / _ACTIVATE_S)):
            try:
                wait_until(active, _ACTIVATE_S, what)
                return
            except TimeoutError:
                leave_overview(self.display)
        wait_until(active, _ACTIVATE_S, what)

    def sway(self, command):
        """Runs a sway command (e.g. "workspace 2") in the compositor."""
        if self.compositor != "sway":
            raise RuntimeError("only sway takes commands")
        swaymsg(self.workdir, command)

    def app_env(self, **extra):
        """Environment for a Wayland application: the session's, with the
        compositor's socket and without the X display."""
        env = super().app_env(WAYLAND_DISPLAY=self.wayland_display, **extra)
        if "DISPLAY" not in extra:
            env.pop("DISPLAY", None)
        return env
