# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The test side's one event loop: GLib's default context.

Every bus connection of the harness is attached to it, and signals and
child output are handled only while it runs, that is inside ``pump`` and
``wait_until``.
"""

import time

import dbus.mainloop.glib
from gi.repository import GLib

MAIN_LOOP = dbus.mainloop.glib.DBusGMainLoop()
_POLL_S = 0.003


def _drain():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def pump(seconds=0.0):
    """Handles pending events, and keeps handling them for ``seconds``."""
    deadline = time.monotonic() + seconds
    while True:
        _drain()
        if time.monotonic() >= deadline:
            return
        time.sleep(_POLL_S)


def wait_until(condition, timeout=5.0, what="condition"):
    """Handles events until ``condition()`` is truthy; returns its value.

    What reached the test's connections before the condition held is
    handled before the return too: a condition on another channel (a
    child's exit or output, a log file) may come true just after the last
    round of events, while a signal that preceded it waits unhandled.

    Raises TimeoutError naming ``what`` after ``timeout`` seconds.
    """
    deadline = time.monotonic() + timeout
    while True:
        _drain()
        value = condition()
        if value:
            _drain()
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout} s waiting for "
                               f"{what}")
        time.sleep(_POLL_S)
