# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""weston-editor, weston's demo client of text-input-v1, in a weston
``WaylandSession``: the native client of the input-method-v1 route.

The editor reports nothing itself; with WAYLAND_DEBUG=client libwayland
logs every event it dispatches, with the time, and that log is what the
handle reads: what the application received, and when.
"""

import os
import re
import subprocess
import time


from .controller import input_contexts
from .waiting import wait_until

# Inside the upper entry, in X coordinates: weston's window sits at the X
# screen's corner, the editor's window at the output's corner (see
# weston.OUTPUT_SIZE), its shadow 32 px wide; the entry starts 20 px inside
# the frame and is half the window high.
ENTRY_POINT = (150, 130)
# Outside weston's window: the pointer has to enter the window for weston
# to take it; a pointer that was inside from the start gives no events.
OUTSIDE_POINT = (1000, 580)
_ACTIVATE_ATTEMPTS = 3

# "[1459230.775] zwp_text_input_v1@19.commit_string(1, "text")": the time
# is CLOCK_REALTIME in microseconds, cut to 32 bits, written as ms.us.
_EVENT = re.compile(r"^\[\s*(\d+)\.(\d{3})\] (\w+)@\d+\.(\w+)\((.*)\)$")
_STRING_ARGUMENT = re.compile(r'^\d+, "(.*)"$')
# What the editor tells the input method of its entry, after every change.
_SURROUNDING = re.compile(
    r'^\[\s*\d+\.\d{3}\]\s+-> zwp_text_input_v1@\d+\.set_surrounding_text'
    r'\("(.*)", \d+, \d+\)$')
_WRAP_US = 1 << 32


class WestonEditor:
    """Starts weston-editor with an empty entry and follows what it
    receives on text-input-v1.

    Attributes:
        events: every event of interest, in order, as ``(time, interface,
            name, arguments)``; time is on the time.monotonic clock, when
            the editor dispatched the event.
        received: ``(time, text)`` of every commit_string.
        surrounding: the entry's text as the editor last told the input
            method, or None before it did.
    """

    INTERFACES = ("zwp_text_input_v1", "wl_keyboard", "wl_pointer")

    def __init__(self, session):
        if session.compositor != "weston":
            raise ValueError("weston-editor needs a weston session")
        self.session = session
        entry = os.path.join(session.workdir, "editor-entry.txt")
        with open(entry, "w"):
            pass
        self.events = []
        self.received = []
        self.surrounding = None
        # libwayland logs to stderr; the handle reads it on stdout.
        self.child = session.spawn(
            ["sh", "-c", 'exec weston-editor "$0" 2>&1', entry],
            env=session.app_env(WAYLAND_DEBUG="client"),
            stdout=subprocess.PIPE)
        self.child.watch_lines(self._take)

    @property
    def text(self):
        """The entry's text: it starts empty and the cursor stays at its
        end, so it is the commits joined, as long as nothing is deleted."""
        return "".join(text for _, text in self.received)

    def count(self, interface, name):
        return sum(1 for e in self.events if e[1:3] == (interface, name))

    def wait_mapped(self, timeout=10.0):
        """Waits until the shell has given the window keyboard focus."""
        wait_until(lambda: self.count("wl_keyboard", "enter"), timeout,
                   "weston-editor's window to get keyboard focus")

    def activate(self, timeout=5.0):
        """Clicks into the upper entry, which then activates its text
        input, and waits until the daemon has the context focused."""
        for _ in range(_ACTIVATE_ATTEMPTS):
            entered = self.count("zwp_text_input_v1", "enter")
            self._click(ENTRY_POINT)
            try:
                wait_until(lambda: self.count("zwp_text_input_v1", "enter") >
                           entered, timeout / _ACTIVATE_ATTEMPTS)
                break
            except TimeoutError:
                continue
        else:
            raise RuntimeError("weston-editor's entry never activated its "
                               "text input")
        wait_until(lambda: any(c["focus"] and c["frontend"] == "wayland"
                               for c in input_contexts(
                                   self.session.bus_address)),
                   timeout, "the daemon to focus the entry's context")

    def _click(self, point):
        subprocess.run(
            ["xdotool", "mousemove", *map(str, OUTSIDE_POINT),
             "sleep", "0.05", "mousemove", *map(str, point),
             "sleep", "0.05", "click", "1"],
            env={"DISPLAY": self.session.display,
                 "PATH": os.environ.get("PATH", "/usr/bin:/bin")},
            check=True, timeout=10)

    def _take(self, line):
        request = _SURROUNDING.match(line)
        if request:
            self.surrounding = request.group(1)
            return
        match = _EVENT.match(line)
        if not match or match.group(3) not in self.INTERFACES:
            return
        millis, micros, interface, name, arguments = match.groups()
        when = _monotonic_of(int(millis) * 1000 + int(micros))
        self.events.append((when, interface, name, arguments))
        if (interface, name) == ("zwp_text_input_v1", "commit_string"):
            self.received.append(
                (when, _STRING_ARGUMENT.match(arguments).group(1)))

    def quit(self):
        return self.child.stop()


def _monotonic_of(stamp_us):
    """The time.monotonic time of a log stamp taken a moment ago."""
    now_us = int(time.time() * 1e6) % _WRAP_US
    age_s = ((now_us - stamp_us) % _WRAP_US) / 1e6
    return time.monotonic() - age_s
