# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Child processes that cannot outlive the test that started them.

Every process is started with PR_SET_PDEATHSIG, so the kernel kills it when
the starting process dies, and is ended by its own PID only.
"""

import ctypes
import os
import signal
import subprocess
import time

from gi.repository import GLib

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent(parent_pid):
    def preexec():
        _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
        # The parent may have died between fork and prctl.
        if os.getppid() != parent_pid:
            os._exit(1)

    return preexec


class CannotRun(RuntimeError):
    """A program that cannot run in this environment: not installed, or
    ended at its start before it served anything. The message says why."""


def log_tail(path, lines=3):
    """The last ``lines`` lines of a log file, joined with " | "."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return " | ".join(f.read().strip().splitlines()[-lines:])
    except OSError:
        return ""


class Child:
    """One started process.

    Args:
        argv: program and arguments.
        env: the complete environment of the child.
        log_path: file that receives the child's stdout and stderr; when None
            they go to /dev/null unless ``stdout`` is given.
        stdout, stdin: passed to subprocess.Popen (e.g. subprocess.PIPE).
        pass_fds: descriptors the child inherits under the same numbers.
        cwd: the child's working directory; by default this process's.
    """

    def __init__(self, argv, env, log_path=None, stdout=None, stdin=None,
                 pass_fds=(), cwd=None):
        self.before_close = []
        self._log = open(log_path, "ab") if log_path else None
        out = stdout if stdout is not None else (
            self._log or subprocess.DEVNULL)
        err = self._log or subprocess.DEVNULL
        self.process = subprocess.Popen(
            argv, env=env, stdin=stdin if stdin is not None
            else subprocess.DEVNULL, stdout=out, stderr=err,
            pass_fds=pass_fds, close_fds=True, cwd=cwd,
            preexec_fn=_die_with_parent(os.getpid()))

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def watch_lines(self, on_line):
        """Calls ``on_line`` with every line (str, without its newline) that
        the child writes to its stdout pipe, while GLib's default context
        runs. The watch goes before the pipe is closed: one left on a
        closed descriptor would read whatever reuses it."""
        out = self.process.stdout
        os.set_blocking(out.fileno(), False)
        partial = b""

        def on_output(fd, _condition):
            nonlocal partial
            try:
                data = os.read(fd, 65536)
            except BlockingIOError:
                return True
            if not data:
                watch[0] = None
                return False
            lines = (partial + data).split(b"\n")
            partial = lines.pop()
            for line in lines:
                on_line(line.decode("utf-8", "replace"))
            return True

        watch = [GLib.io_add_watch(out.fileno(), GLib.PRIORITY_DEFAULT,
                                   GLib.IO_IN | GLib.IO_HUP, on_output)]

        def unwatch():
            if watch[0] is not None:
                GLib.source_remove(watch[0])
                watch[0] = None
        self.before_close.append(unwatch)

    def stop(self, grace=5.0):
        """SIGTERM, wait up to ``grace`` seconds, then SIGKILL; reaps it.

        Calls the functions in ``before_close`` before it closes the
        pipes to the child. Returns the exit status (negative for a
        signal).
        """
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(grace)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        while self.before_close:
            self.before_close.pop()()
        for stream in (self.process.stdin, self.process.stdout):
            if stream:
                stream.close()
        if self._log:
            self._log.close()
            self._log = None
        return self.process.returncode


def read_line_from(fd, timeout, what):
    """Reads one line that a child writes to pipe ``fd``; closes ``fd``."""
    deadline = time.monotonic() + timeout
    data = b""
    os.set_blocking(fd, False)
    try:
        while b"\n" not in data:
            if time.monotonic() > deadline:
                raise TimeoutError(f"no {what} within {timeout} s")
            try:
                chunk = os.read(fd, 4096)
            except BlockingIOError:
                time.sleep(0.005)
                continue
            if not chunk:
                raise RuntimeError(f"{what}: pipe closed early")
            data += chunk
    finally:
        os.close(fd)
    return data.split(b"\n", 1)[0].decode()


_PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Makes orphaned descendants of this process its children, so that
    ``leftover_children`` sees grandchildren whose parent has ended too."""
    _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def leftover_children():
    """Children of this process still in the process table, as
    ``"PID command"`` strings; exited ones among them are reaped."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().replace(b"\0", b" ").decode().strip()
        except OSError:
            continue
        # The command name in parentheses may hold blanks: split after it.
        state, ppid = stat.rsplit(")", 1)[1].split()[:2]
        if int(ppid) != me:
            continue
        if state == "Z":
            os.waitpid(int(entry), os.WNOHANG)
        found.append(f"{entry} {command or '(exited)'}")
    return found


def resident_kib(pid):
    """The resident memory (VmRSS) of process ``pid``, in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for process {pid}")
