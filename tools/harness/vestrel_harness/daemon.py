# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The real fcitx5 daemon with the vestrel addon, on a private bus."""

import os
import re

import dbus

from .paths import sanitizer_environment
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
# The first line of a report of ASan or LeakSanitizer ("==123==ERROR:
# AddressSanitizer: heap-use-after-free ...") or of UBSan ("file:1:2:
# runtime error: ...").
_SANITIZER_REPORT = re.compile(
    r"^==\d+==ERROR: |^\S+:\d+:\d+: runtime error: ", re.MULTILINE)
# Enough of a report to see its stack.
_REPORT_CHARS = 12000
_TAIL_LINES = 20


class DaemonFault(AssertionError):
    """The daemon ended badly: a sanitizer's report in its log, or a
    non-zero exit status."""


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

    def sanitizer_report(self):
        """The first sanitizer report in the log and what follows it (cut
        short), or None."""
        text = self.text()
        found = _SANITIZER_REPORT.search(text)
        return text[found.start():][:_REPORT_CHARS] if found else None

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


def daemon_fault(log, status):
    """A DaemonFault when the daemon's log holds a sanitizer report or its
    exit ``status`` is known and not 0; else None."""
    report = log.sanitizer_report()
    if report:
        ended = ("fcitx5 ended" if status is None
                 else f"fcitx5 exited with status {status}")
        return DaemonFault(f"{ended} after a sanitizer report:\n{report}")
    if status not in (0, None):
        tail = "\n".join(log.text().splitlines()[-_TAIL_LINES:])
        return DaemonFault(f"fcitx5 exited with status {status}; its log "
                           f"ends:\n{tail}")
    return None


def daemon_environment(env, addon_dir, data_dir):
    """``env`` with what fcitx5 needs to find the addon, and the sanitizer
    runtime when the build tree has one. The paths are made absolute: the
    daemon runs in the session's directory."""
    return dict(env, FCITX_ADDON_DIRS=(f"{os.path.abspath(addon_dir)}:"
                                       f"{SYSTEM_ADDON_DIR}"),
                FCITX_DATA_DIRS=os.path.abspath(data_dir),
                **sanitizer_environment())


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
    log_path = os.path.join(workdir, "fcitx5.log")
    log = DaemonLog(log_path)
    addons = ",".join(BASE_ADDONS + tuple(extra_addons))
    # In the session's directory, whatever the daemon leaves in its
    # working directory (a crash log) goes with the session.
    child = Child(["fcitx5", "--disable=all", "--enable=" + addons,
                   "--verbose=" + log_rules],
                  env=daemon_environment(env, addon_dir, data_dir),
                  log_path=log_path, cwd=workdir)
    address = env["DBUS_SESSION_BUS_ADDRESS"]

    def ready():
        if not child.running():
            raise (daemon_fault(log, child.process.returncode) or
                   RuntimeError("fcitx5 exited with status 0 at its start"))
        return (_answers(address, INPUT_PATH, INPUT_INTERFACE) and
                _answers(address, FRONTEND_PATH, FRONTEND_INTERFACE))

    try:
        wait_until(ready, timeout, "fcitx5 with the vestrel object")
    except BaseException:
        child.stop()
        raise
    return child, log
