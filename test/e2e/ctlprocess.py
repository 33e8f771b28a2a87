# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""vestrelctl from the build tree as a real process in a test session, its
output collected while the test's GLib loop runs (so that the fields and
companions of the test keep answering meanwhile)."""

import json
import os
import subprocess
import threading

from sessioncase import SessionCase
from vestrel_harness import pump, wait_until

VESTRELCTL = os.path.join(os.environ.get("VESTREL_BUILD_DIR", "build"),
                          "tools", "vestrelctl", "vestrelctl")


class Ctl:
    """One run of vestrelctl with ``args`` in the environment ``env``.

    Attributes:
        lines: the lines written to standard output so far, decoded.
        errors: the lines written to standard error so far, decoded.
    """

    def __init__(self, env, args, stdin=subprocess.PIPE):
        self.process = subprocess.Popen([VESTRELCTL] + list(args), env=env,
                                        stdin=stdin, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.lines = []
        self.errors = []
        self._readers = [
            threading.Thread(target=self._read, args=(self.process.stdout,
                                                      self.lines)),
            threading.Thread(target=self._read, args=(self.process.stderr,
                                                      self.errors)),
        ]
        for reader in self._readers:
            reader.start()

    @staticmethod
    def _read(stream, sink):
        for line in stream:
            sink.append(line.decode("utf-8", "replace").rstrip("\n"))

    def write(self, data):
        if isinstance(data, str):
            data = data.encode()
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def close_input(self):
        self.process.stdin.close()

    def messages(self):
        """The JSON messages on standard output so far."""
        return [json.loads(line) for line in self.lines]

    def wait_message(self, predicate, timeout=10.0, what="a message"):
        def found():
            return next((m for m in self.messages() if predicate(m)), None)
        return wait_until(found, timeout=timeout, what=what)

    def finish(self, timeout=30.0):
        """Handles events until the process ends; returns its status, its
        standard output and its standard error as text."""
        try:
            wait_until(lambda: self.process.poll() is not None, timeout,
                       f"the end of vestrelctl {self.process.args[1:]}")
        except TimeoutError:
            self.process.kill()
            self.process.wait()
            raise
        for reader in self._readers:
            reader.join()
        for stream in (self.process.stdin, self.process.stdout,
                       self.process.stderr):
            if stream and not stream.closed:
                stream.close()
        return (self.process.returncode, "\n".join(self.lines),
                "\n".join(self.errors))

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.finish()


def run_ctl(env, args, input=b""):
    """Runs vestrelctl to its end with ``input`` on standard input."""
    ctl = Ctl(env, args)
    ctl.write(input)
    ctl.close_input()
    return ctl.finish()


def rpc(id, method, **params):
    """A JSON-RPC request line."""
    message = {"jsonrpc": "2.0", "id": id, "method": method}
    if params:
        message["params"] = params
    return json.dumps(message, ensure_ascii=False) + "\n"


class FieldCase(SessionCase):
    """A session with one field of a D-Bus frontend application ("gedit"),
    focused unless ``focus_field`` is false, and ``env`` for vestrelctl
    in that session."""

    focus_field = True

    def setUp(self):
        super().setUp()
        self.session = self.start_session()
        self.env = self.session.app_env()
        self.app = self.frontend_app(self.session, "gedit")
        self.field = self.app.field()
        if self.focus_field:
            self.field.focus_in()
            pump(0.05)
