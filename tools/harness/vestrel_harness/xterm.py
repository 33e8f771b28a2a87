# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""xterm on the XIM route, reading exactly what it receives.

xterm speaks XIM to the daemon's "xim" addon (``Session(x11=True,
extra_addons=("xim",))``) when XMODIFIERS is @im=fcitx. Its shell is
replaced by ``cat`` on a terminal without line editing or echo, so every
byte the input method hands xterm lands in a file at once, unchanged.
"""

import codecs
import os
import signal
import subprocess
import time

from gi.repository import GLib

from .controller import input_contexts
from .waiting import wait_until
from .xserver import focus_window

XIM_ADDONS = ("xim",)
_POLL_MS = 5
BURST_S = 0.05
_EXIT_S = 5.0
# The reader starts within half a second, also under load.
_START_S = 4.0
_START_ATTEMPTS = 3
# $0 is the file, $1 the file for the reader's PID ($$ outlives exec).
_READER = 'echo $$ > "$1" && stty -icanon -echo && exec cat > "$0"'


class XtermReader:
    """xterm in an X session, started by ``wait_ready``, and the file its
    reader writes.

    The file is read every few milliseconds while GLib's default context
    runs (``pump``, ``wait_until``). xterm hands its program at most 128
    bytes at a time, so bytes that follow the previous ones within
    ``BURST_S`` count as the same arrival.

    Attributes:
        program: the program name the daemon reports ("xterm").
        received: the bytes received so far.
        arrivals: ``(time.monotonic(), text)`` of every arrival.
    """

    program = "xterm"

    def __init__(self, session):
        if not session.display:
            raise ValueError("xterm needs an X session")
        self._session = session
        self._path = os.path.join(session.workdir, "xterm-received")
        self._pid_path = os.path.join(session.workdir, "xterm-reader.pid")
        self.received = b""
        self.arrivals = []
        self._decoder = codecs.getincrementaldecoder("utf-8")()
        self._last = None
        self._source = None
        self.child = None

    def wait_ready(self, timeout=10.0):
        """Starts xterm, waits until the reader is running, gives xterm the
        X input focus and waits until xterm has focused its XIM context.

        Now and then xterm waits for ever for the daemon's answer to its
        XIM connection while it starts (about once in a hundred starts
        under load), before it starts its program: such an xterm is ended
        and another one started."""
        for _ in range(_START_ATTEMPTS):
            self.child = self._session.spawn(
                ["xterm", "-e", "sh", "-c", _READER, self._path,
                 self._pid_path],
                env=self._session.app_env(XMODIFIERS="@im=fcitx"),
                log_path=os.path.join(self._session.workdir, "xterm.log"))
            if self._reader_starts(_START_S):
                break
            self.child.stop()
        else:
            raise RuntimeError("xterm's reader never started")
        self._source = GLib.timeout_add(_POLL_MS, self._poll)
        self.child.before_close.append(self._unwatch)
        focus_window(self._session, self.child.pid, timeout)
        wait_until(lambda: any(c["focus"] and c["program"] == self.program
                               for c in input_contexts(
                                   self._session.bus_address)),
                   timeout, "xterm's XIM context focused")

    def _reader_starts(self, timeout):
        deadline = time.monotonic() + timeout
        while not os.path.exists(self._path):
            if time.monotonic() > deadline or not self.child.running():
                return False
            time.sleep(0.01)
        return True

    @property
    def text(self):
        """The received bytes as text; a broken or still incomplete UTF-8
        sequence shows as U+FFFD, so it never equals a text sent."""
        return self.received.decode(errors="replace")

    def _poll(self):
        try:
            with open(self._path, "rb") as f:
                f.seek(len(self.received))
                data = f.read()
        except FileNotFoundError:
            return True
        if not data:
            return True
        now = time.monotonic()
        self.received += data
        text = self._decoder.decode(data)
        if self._last is not None and now - self._last < BURST_S:
            first, before = self.arrivals.pop()
            self.arrivals.append((first, before + text))
        else:
            self.arrivals.append((now, text))
        self._last = now
        return True

    def _unwatch(self):
        if self._source is not None:
            GLib.source_remove(self._source)
            self._source = None

    def quit(self):
        """Ends the reader, after which xterm exits by itself, then xterm
        if it has not. xterm may exit before it reaps the reader, which
        then is this process's to reap (see ``become_subreaper``)."""
        if self.child is None:
            return None
        try:
            with open(self._pid_path) as f:
                reader = int(f.read())
        except (OSError, ValueError):
            reader = None
        if reader:
            os.kill(reader, signal.SIGTERM)
            try:
                self.child.process.wait(_EXIT_S)
            except subprocess.TimeoutExpired:
                pass
        status = self.child.stop()
        if reader:
            try:
                os.waitpid(reader, 0)
            except ChildProcessError:
                pass  # xterm reaped it
        return status
