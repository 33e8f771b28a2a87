# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A private Wayland session: bus, compositor and fcitx5."""

from .kwin import start_kwin
from .launched import WAYLAND_NAME
from .mutter import start_mutter
from .phoc import start_phoc
from .session import Session
from .sway import start_sway, swaymsg
from .weston import start_weston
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
# Those nested in an X display, and those that show the daemon's panel.
_NESTED = ("weston", "kwin", "phoc", "mutter")
_SHOWING_PANEL = ("weston", "kwin")
COMPOSITORS = tuple(_HOSTING) + tuple(_LAUNCHING)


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
