# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The real fcitx5 daemon with the vestrel addon, on a private bus."""

import os
import re

import dbus

from .processes import Child
from .waiting import wait_until

FCITX_NAME = "org.fcitx.Fcitx5"
INPUT_PATH = "/vestrel/Input"
INPUT_INTERFACE = "vestrel.Input1"
FRONTEND_PATH = "/org/freedesktop/portal/inputmethod"
FRONTEND_INTERFACE = "org.fcitx.Fcitx.InputMethod1"
SYSTEM_ADDON_DIR = "/usr/lib/x86_64-linux-gnu/fcitx5"
BASE_ADDONS = ("keyboard", "dbus", "dbusfrontend", "vestrel")

# "I2024-01-02 03:04:05.678 vestrel.cpp:123] message"
_VESTREL_LINE = re.compile(r"^([DIWEF])\S* \S+ vestrel\.cpp:\d+\] (.*)$")


class DaemonLog:
    """What the daemon wrote to stdout and stderr, read from its log file."""

    def __init__(self, path):
        self.path = path

    def text(self):
        with open(self.path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def vestrel_lines(self):
        """The addon's own log entries as ``(level letter, message)``."""
        found = []
        for line in self.text().splitlines():
            match = _VESTREL_LINE.match(line)
            if match:
                found.append((match.group(1), match.group(2)))
        return found

    def messages(self, prefix=""):
        """Messages of the addon's entries that start with ``prefix``."""
        return [m for _, m in self.vestrel_lines() if m.startswith(prefix)]

    def wait_for(self, prefix, count=1, timeout=5.0):
        """Waits until ``count`` addon messages start with ``prefix``;
        returns all of them."""
        def enough():
            found = self.messages(prefix)
            return found if len(found) >= count else None
        return wait_until(enough, timeout,
                          f"{count} log entries starting with {prefix!r}")

    def wait_next(self, prefix, seen, timeout=5.0):
        """Waits for the first message starting with ``prefix`` after the
        ``seen`` ones a test counted before it acted, and returns it. The
        daemon may write the line of an event after the signal that tells
        of it: a line read at once could still be the one before."""
        return self.wait_for(prefix, seen + 1, timeout)[seen]


def _answers(address, path, interface):
    connection = dbus.bus.BusConnection(address)
    try:
        if not connection.name_has_owner(FCITX_NAME):
            return False
        xml = connection.get_object(FCITX_NAME, path, introspect=False) \
            .Introspect(dbus_interface="org.freedesktop.DBus.Introspectable",
                        timeout=2.0)
        return f'"{interface}"' in xml
    except dbus.DBusException:
        return False
    finally:
        connection.close()


def start_fcitx5(workdir, env, addon_dir, data_dir, extra_addons=(),
                 log_rules="vestrel=5", timeout=10.0):
    """Starts fcitx5 and waits until the addon's object and the D-Bus
    frontend answer on the bus given by ``env``.

    Args:
        addon_dir: directory holding libvestrel.so.
        data_dir: directory holding addon/vestrel.conf.
        extra_addons: addons enabled besides keyboard, dbus, dbusfrontend
            and vestrel (e.g. "xcb", "classicui").
        log_rules: fcitx5's --verbose rules.

    Returns ``(child, DaemonLog)``.
    """
    env = dict(env)
    env["FCITX_ADDON_DIRS"] = f"{addon_dir}:{SYSTEM_ADDON_DIR}"
    env["FCITX_DATA_DIRS"] = data_dir
    log_path = os.path.join(workdir, "fcitx5.log")
    addons = ",".join(BASE_ADDONS + tuple(extra_addons))
    child = Child(["fcitx5", "--disable=all", "--enable=" + addons,
                   "--verbose=" + log_rules],
                  env=env, log_path=log_path)
    address = env["DBUS_SESSION_BUS_ADDRESS"]

    def ready():
        if not child.running():
            raise RuntimeError("fcitx5 exited with status "
                               f"{child.process.returncode}; see {log_path}")
        return (_answers(address, INPUT_PATH, INPUT_INTERFACE) and
                _answers(address, FRONTEND_PATH, FRONTEND_INTERFACE))

    try:
        wait_until(ready, timeout, "fcitx5 with the vestrel object")
    except BaseException:
        child.stop()
        raise
    return child, DaemonLog(log_path)
