# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A private Wayland session: bus, compositor and fcitx5."""

from . import weston
from .session import Session
from .sway import start_sway, swaymsg
from .xserver import start_xvfb

COMPOSITORS = ("sway", "weston")
# The daemon's Wayland connection and its input-method frontends; weston
# also shows the daemon's own panel.
_WAYLAND_ADDONS = ("wayland", "waylandim")
_PANEL_ADDONS = ("classicui",)


class WaylandSession(Session):
    """A throwaway session on a real compositor, used like ``Session``::

        with WaylandSession("sway") as session:
            session.bus_address, session.wayland_display, session.log

    "sway": sway headless as the user nobody, and fcitx5 started after it
    with its Wayland addons (input-method-v2 for native clients); the
    D-Bus frontend serves GTK and Qt with their fcitx modules.

    "weston": Xvfb, weston nested in it, and fcitx5 started by weston as
    its input method (input-method-v1) with the classic panel, which
    weston draws; ``display`` is the X display (for screenshots and the
    pointer), never given to the applications.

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
        if self.compositor == "sway":
            sway, self.wayland_display = start_sway(self.workdir, env)
            self._children.append(sway)
            env["WAYLAND_DISPLAY"] = self.wayland_display
            return _WAYLAND_ADDONS
        xvfb, self.display = start_xvfb(self.workdir, env)
        self._children.append(xvfb)
        self.wayland_display = weston.WAYLAND_NAME
        return _WAYLAND_ADDONS + _PANEL_ADDONS

    def _start_daemon(self, env, addons):
        if self.compositor == "sway":
            super()._start_daemon(env, addons)
            return
        compositor, daemon, self.log = weston.start_weston(
            self.workdir, env, self.display, self.addon_dir, self.data_dir,
            addons, self.log_rules)
        # Stopped newest first: weston, then the daemon it started.
        self._children += [daemon, compositor]
        self._daemon = daemon

    def stop_daemon(self):
        if self.compositor == "weston":
            raise RuntimeError("weston starts its input method again")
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
