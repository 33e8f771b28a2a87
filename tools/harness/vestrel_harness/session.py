# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A private desktop session: bus, optional X display, and fcitx5."""

import os
import shutil
import tempfile

from .busdaemon import start_bus
from .daemon import daemon_fault, start_fcitx5
from .paths import build_addon_dirs
from .processes import Child
from .userconfig import write_user_config
from .xserver import start_xvfb

_X11_ADDONS = ("xcb", "classicui")


class Session:
    """A throwaway session, used as a context manager::

        with Session(x11=True) as session:
            session.bus_address, session.display, session.log,
            session.daemon_pid

    On entry it starts a private dbus-daemon, Xvfb when ``x11`` is true, and
    fcitx5 with the vestrel addon, and returns once the addon's object and
    the D-Bus frontend answer. On exit it ends every process it started, by
    PID and in reverse order, and removes its directory; it fails with
    ``DaemonFault`` when fcitx5 exited with a non-zero status or wrote a
    sanitizer report.

    Args:
        addon_dir, data_dir: where libvestrel.so and addon/vestrel.conf
            are; by default the build tree of VESTREL_BUILD_DIR.
        x11: start Xvfb and enable the xcb and classicui addons.
        extra_addons: further addons for fcitx5's --enable.
        daemon_env: extra environment for fcitx5 only, e.g.
            {"FCITX_X11_USE_CLIENT_SIDE_UI": "1"}.
        log_rules: fcitx5's --verbose rules; the addon's Debug lines are
            on by default.
        input_methods, show_im_info: the user's configuration, see
            ``userconfig.write_user_config``.
    """

    def __init__(self, addon_dir=None, data_dir=None, x11=False,
                 extra_addons=(), daemon_env=None, log_rules="vestrel=5",
                 input_methods=None, show_im_info=True):
        if addon_dir is None or data_dir is None:
            default_addon, default_data = build_addon_dirs()
            addon_dir = addon_dir or default_addon
            data_dir = data_dir or default_data
        self.addon_dir = addon_dir
        self.data_dir = data_dir
        self.x11 = x11
        self.extra_addons = tuple(extra_addons)
        self.daemon_env = dict(daemon_env or {})
        self.log_rules = log_rules
        self.input_methods = input_methods
        self.show_im_info = show_im_info
        self.workdir = None
        self.bus_address = None
        self.display = None
        self.log = None
        self._daemon = None
        self._children = []

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        self.workdir = tempfile.mkdtemp(prefix="vestrel-session-")
        env = self._base_env()
        write_user_config(env["XDG_CONFIG_HOME"], self.input_methods,
                          self.show_im_info)
        bus, self.bus_address = start_bus(self.workdir, env)
        self._children.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        addons = self._start_display(env) + self.extra_addons
        env.update(self.daemon_env)
        self._start_daemon(env, addons)

    def _start_display(self, env):
        """Starts what the daemon and the applications display on, and
        sets it in ``env``; returns the daemon's addons for it."""
        if not self.x11:
            return ()
        xvfb, self.display = start_xvfb(self.workdir, env)
        self._children.append(xvfb)
        env["DISPLAY"] = self.display
        return _X11_ADDONS

    def _start_daemon(self, env, addons):
        daemon, self.log = start_fcitx5(self.workdir, env, self.addon_dir,
                                        self.data_dir, addons, self.log_rules)
        self._children.append(daemon)
        self._daemon = daemon

    def stop(self):
        """Ends every started process, newest first; safe to call twice.
        Then raises DaemonFault if the daemon did not end cleanly."""
        fault = None
        while self._children:
            child = self._children.pop()
            status = child.stop()
            if child is self._daemon:
                fault = daemon_fault(self.log, status)
        if self.workdir:
            shutil.rmtree(self.workdir, ignore_errors=True)
            self.workdir = None
        if fault:
            raise fault

    @property
    def daemon_pid(self):
        return self._daemon.pid if self._daemon else None

    def stop_daemon(self):
        """Ends fcitx5 alone (SIGTERM, as a logout does), leaving the bus
        and the display up; returns its exit status. Raises DaemonFault if
        it wrote a sanitizer report."""
        self._children.remove(self._daemon)
        status = self._daemon.stop()
        fault = daemon_fault(self.log, None)
        if fault:
            raise fault
        return status

    def app_env(self, **extra):
        """Environment for an application in this session: the throwaway
        HOME and XDG dirs, the private bus and, with X, the display."""
        env = self._base_env()
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        if self.display:
            env["DISPLAY"] = self.display
        env.update(extra)
        return env

    def keep(self, child):
        """Makes a process started elsewhere one of the session's, ended
        by ``stop`` before those started before it."""
        self._children.append(child)

    def spawn(self, argv, env=None, **kwargs):
        """Starts an application in the session; ``stop`` ends it before
        the daemon. Keyword arguments go to ``processes.Child``."""
        child = Child(argv, env or self.app_env(), **kwargs)
        self.keep(child)
        return child

    def _base_env(self):
        home = os.path.join(self.workdir, "home")
        runtime = os.path.join(self.workdir, "runtime")
        dirs = {
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
        }
        for path in dirs.values():
            os.makedirs(path, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.chmod(runtime, 0o700)
        return dict(dirs, XDG_RUNTIME_DIR=runtime,
                    PATH=os.environ.get("PATH", "/usr/bin:/bin"),
                    LANG="C.UTF-8")
