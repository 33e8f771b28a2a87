# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""An application process on Fcitx5's D-Bus frontend, driven by a test.

Run with Debian's /usr/bin/python3: ``frontend_client.py BUS PROGRAM``. It
holds editor-like fields (``frontend.EditorField``) on its own bus
connection, as a toolkit's input-method module does. Commands on stdin and
messages on stdout are JSON objects, one a line. Commands, each answered by
``{"event": "done", "seq": N}`` once carried out (N counts the commands
from 1):

    {"cmd": "field", "flags": F, "text": T}   a new field, numbered from 0
    {"cmd": "focus_in" | "focus_out" | "reset" | "destroy", "field": I}
    {"cmd": "key", "field": I, "keysym": K, "text": T}   done once the
        daemon has answered, in turn with its signals; later commands wait
    {"cmd": "cursor", "field": I, "at": P}    moves the cursor, reports it
    {"cmd": "state"}

Messages besides "done": ``{"event": "commit", "field": I, "text": T}`` and
``{"event": "delete", "field": I, "offset": O, "size": S}`` as the daemon
changes a field, and after "state" ``{"event": "state", "fields":
[{"text": T, "cursor": C, "errors": [...]}, ...]}``.
"""

import collections
import json
import os
import sys

from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(
    __file__))))

from vestrel_harness.frontend import FrontendApp  # noqa: E402


_FIELD_CALLS = ("focus_in", "focus_out", "reset", "destroy")


def send(**message):
    sys.stdout.write(json.dumps(message, ensure_ascii=False) + "\n")
    sys.stdout.flush()


class Client:
    def __init__(self, bus_address, program):
        self.app = FrontendApp(bus_address, program)
        self.fields = []
        self.seq = 0
        self._waiting = collections.deque()
        self._key_pending = False

    def take(self, command):
        """Carries out ``command``, or queues it behind a key press that
        awaits the daemon's answer."""
        self._waiting.append(command)
        self._carry_on()

    def _carry_on(self):
        while self._waiting and not self._key_pending:
            self._run(self._waiting.popleft())

    def _run(self, command):
        name = command["cmd"]
        if name == "key":
            self._key_pending = True
            self.fields[command["field"]].press_key(
                command["keysym"], command["text"], then=self._key_done)
            return
        if name == "field":
            self._new_field(command["flags"], command.get("text", ""))
        elif name == "state":
            send(event="state", fields=[
                {"text": f.text, "cursor": f.cursor, "errors": f.errors}
                for f in self.fields])
        else:
            field = self.fields[command["field"]]
            if name == "cursor":
                field.cursor = field.anchor = min(command["at"],
                                                  len(field.text))
                field.report_surrounding()
            elif name in _FIELD_CALLS:
                getattr(field, name)()
            else:
                raise ValueError(f"unknown command {name!r}")
        self._done()

    def _done(self):
        self.seq += 1
        send(event="done", seq=self.seq)

    def _key_done(self):
        self._key_pending = False
        self._done()
        self._carry_on()

    def _new_field(self, flags, text):
        index = len(self.fields)
        field = self.app.field(flags, text)
        field.on_event = lambda event: _tell(index, event)
        self.fields.append(field)


def _tell(index, event):
    if event[0] == "commit":
        send(event="commit", field=index, text=event[1])
    else:
        send(event="delete", field=index, offset=event[1], size=event[2])


def main():
    client = Client(sys.argv[1], sys.argv[2])
    loop = GLib.MainLoop()
    partial = [b""]

    def on_input(fd, _condition):
        data = os.read(fd, 65536)
        if not data:
            loop.quit()
            return False
        lines = (partial[0] + data).split(b"\n")
        partial[0] = lines.pop()
        for line in lines:
            client.take(json.loads(line))
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT,
                      GLib.IO_IN | GLib.IO_HUP, on_input)
    send(event="ready")
    loop.run()


if __name__ == "__main__":
    main()
