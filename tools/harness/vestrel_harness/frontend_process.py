# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The test's handle on frontend_client.py: editor-like fields on Fcitx5's
D-Bus frontend in an application process of their own, which a test can
kill."""

import json
import os
import signal
import subprocess

from . import capability
from .gtkapp import DEBIAN_PYTHON
from .waiting import wait_until

_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "frontend_client.py")


class FrontendProcess:
    """Starts frontend_client.py in ``session`` as ``program``.

    The process belongs to the session and ends with it at the latest.
    Commands are sent at once and carried out in order; ``call`` waits for
    one to be done.

    Attributes:
        messages: every message the process has printed, in order.
        done: the number of commands carried out.
        fields: the number of fields made.
    """

    def __init__(self, session, program, timeout=10.0):
        self.program = program
        self.messages = []
        self.done = 0
        self.fields = 0
        self._sent = 0
        self._state = None
        self.child = session.spawn(
            [DEBIAN_PYTHON, _SCRIPT, session.bus_address, program],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            log_path=os.path.join(session.workdir,
                                  f"client-{program}-{id(self)}.log"))
        self.child.watch_lines(self._on_line)
        wait_until(lambda: any(m["event"] == "ready" for m in self.messages),
                   timeout, f"client {program} ready")

    def _on_line(self, line):
        message = json.loads(line)
        self.messages.append(message)
        if message["event"] == "done":
            self.done = message["seq"]
        elif message["event"] == "state":
            self._state = message["fields"]

    def send(self, cmd, **arguments):
        """Sends one command; returns its number."""
        line = json.dumps(dict(arguments, cmd=cmd), ensure_ascii=False)
        self.child.process.stdin.write(line.encode() + b"\n")
        self.child.process.stdin.flush()
        self._sent += 1
        return self._sent

    def call(self, cmd, timeout=5.0, **arguments):
        """Sends one command and waits until it is carried out."""
        seq = self.send(cmd, **arguments)
        wait_until(lambda: self.done >= seq, timeout,
                   f"client {self.program}: {cmd} done")

    def field(self, flags=capability.EDITOR, text=""):
        """Creates a field; returns its index."""
        self.call("field", flags=flags, text=text)
        self.fields += 1
        return self.fields - 1

    def state(self, timeout=5.0):
        """Every field as ``{"text", "cursor", "errors"}``, once all
        commands sent before are carried out."""
        self._state = None
        self.call("state", timeout)
        return wait_until(lambda: self._state, timeout, "the state")

    def commits(self, field):
        """The texts the daemon committed into ``field``, in order."""
        return [m["text"] for m in self.messages
                if m["event"] == "commit" and m["field"] == field]

    def kill(self):
        """Kills the process at once (SIGKILL), as a crash does, and reaps
        it."""
        self.child.process.send_signal(signal.SIGKILL)
        self.child.process.wait()
