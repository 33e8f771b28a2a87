# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""weston nested in an X display, with fcitx5 as its input method: the
input-method-v1 route.

weston starts the input method itself, with no arguments, through the
``[input-method] path`` of its configuration: a wrapper script that sets
the session's environment, notes its PID and execs fcitx5. weston starts
it again when it dies, so the compositor is stopped first and the daemon
after it.
"""

import os
import shlex
import signal
import time

from .daemon import (BASE_ADDONS, FRONTEND_INTERFACE, FRONTEND_PATH,
                     INPUT_INTERFACE, INPUT_PATH, DaemonLog, _answers,
                     daemon_environment)
from .processes import Child
from .waiting import wait_until

WAYLAND_NAME = "wayland-0"
# Smaller than weston-editor's window (500x400 with its shadow): the
# desktop shell then puts the window at the output's top left corner
# instead of a random place, so its fields are where a click expects them.
OUTPUT_SIZE = (480, 360)

# No idle lock or blanking, no fading in or out: the screen must show at
# once what the clients draw, and stay so.
_CONFIG = """[core]
shell=desktop-shell.so
idle-time=0

[shell]
panel-position=none
locking=false
startup-animation=none
close-animation=none
background-color=0xff204060

[input-method]
path={wrapper}
"""

# The parent-death signal ends the daemon with weston even when weston is
# killed; weston keeps WAYLAND_SOCKET, the daemon's connection, open for it.
# The daemon works in the session's directory, as start_fcitx5's does.
_WRAPPER = """#!/bin/sh
{exports}
unset DISPLAY
echo $$ > {pidfile}
cd {workdir}
exec setpriv --pdeathsig TERM {command} >> {log} 2>&1
"""


def start_weston(workdir, env, x_display, addon_dir, data_dir, addons,
                 log_rules, timeout=15.0):
    """Starts weston on ``x_display`` with the session's fcitx5 as its
    input method; waits until the daemon's objects answer on the bus.

    Args:
        env: the daemon's environment (bus, HOME and XDG dirs); weston
            gets its HOME, XDG_RUNTIME_DIR and PATH.
        addons: the daemon's addons besides BASE_ADDONS.

    Returns ``(Weston, daemon, DaemonLog)``; the daemon is a
    ``LaunchedProcess``, which ends with weston.
    """
    log_path = os.path.join(workdir, "fcitx5.log")
    daemon = LaunchedProcess(os.path.join(workdir, "fcitx5.pid"), "fcitx5")
    wrapper = _write_wrapper(workdir, daemon.pidfile, log_path,
                             daemon_environment(env, addon_dir, data_dir), [
        "fcitx5", "--disable=all",
        "--enable=" + ",".join(BASE_ADDONS + tuple(addons)),
        "--verbose=" + log_rules])
    config = os.path.join(workdir, "weston.ini")
    with open(config, "w") as f:
        f.write(_CONFIG.format(wrapper=wrapper))
    weston_env = {key: env[key] for key in
                  ("PATH", "LANG", "HOME", "XDG_RUNTIME_DIR")}
    weston_env["DISPLAY"] = x_display
    width, height = OUTPUT_SIZE
    weston = Weston(Child(
        ["weston", "--backend=x11-backend.so", "--use-pixman",
         f"--width={width}", f"--height={height}",
         f"--socket={WAYLAND_NAME}", "-c", config],
        env=weston_env, log_path=os.path.join(workdir, "weston.log")))
    address = env["DBUS_SESSION_BUS_ADDRESS"]

    def ready():
        if not weston.running():
            raise RuntimeError("weston exited with status "
                               f"{weston.child.process.returncode}")
        return (daemon.running() and
                _answers(address, INPUT_PATH, INPUT_INTERFACE) and
                _answers(address, FRONTEND_PATH, FRONTEND_INTERFACE))

    try:
        wait_until(ready, timeout, "weston's input method with the vestrel "
                   "object")
    except BaseException:
        weston.stop()
        raise
    return weston, daemon, DaemonLog(log_path)


def _write_wrapper(workdir, pidfile, log_path, env, command):
    """Writes the script that weston runs as its input method."""
    path = os.path.join(workdir, "input-method")
    with open(path, "w") as f:
        f.write(_WRAPPER.format(
            exports="\n".join(f"export {key}={shlex.quote(value)}"
                              for key, value in sorted(env.items())),
            pidfile=shlex.quote(pidfile), workdir=shlex.quote(workdir),
            log=shlex.quote(log_path),
            command=" ".join(shlex.quote(word) for word in command)))
    os.chmod(path, 0o755)
    return path


class Weston:
    """The weston process; ``stop`` also waits for the clients it started
    (its shell, its input method), which end with it."""

    def __init__(self, child):
        self.child = child

    @property
    def pid(self):
        return self.child.pid

    def running(self):
        return self.child.running()

    def stop(self):
        launched = _children_of(self.child.pid)
        status = self.child.stop()
        for pid, program in launched:
            end_launched(pid, program)
        return status


class LaunchedProcess:
    """A process that another one started (weston's input method), known by
    the PID it wrote to ``pidfile``, and ended by that PID only."""

    def __init__(self, pidfile, program):
        self.pidfile = pidfile
        self.program = program

    @property
    def pid(self):
        """The PID last written (weston writes a new one on a restart)."""
        try:
            with open(self.pidfile) as f:
                return int(f.read().strip() or 0) or None
        except (OSError, ValueError):
            return None

    def running(self):
        pid = self.pid
        return pid is not None and _alive(pid, self.program)

    def stop(self):
        pid = self.pid
        return end_launched(pid, self.program) if pid else None


def end_launched(pid, program, grace=5.0):
    """Ends a process that a child of this one started: waits up to
    ``grace`` seconds for it to end by itself (its starter has ended),
    then sends SIGTERM, then SIGKILL. Once its starter has ended, it is
    reparented to the nearest subreaper, as the tests are, and reaped
    here. Returns its exit status when it was reaped here, else None."""
    for sig in (None, signal.SIGTERM, signal.SIGKILL):
        if sig is not None and _alive(pid, program):
            os.kill(pid, sig)
        deadline = time.monotonic() + grace
        while _alive(pid, program) and time.monotonic() < deadline:
            time.sleep(0.01)
        if not _alive(pid, program):
            break
    # A zombie of a child that has just been reparented may take a moment.
    deadline = time.monotonic() + grace
    while time.monotonic() < deadline:
        try:
            reaped, status = os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            if not _zombie(pid):
                return None
        else:
            if reaped:
                return os.waitstatus_to_exitcode(status)
        time.sleep(0.01)
    return None


def _children_of(parent):
    """``(pid, program)`` of every process whose parent is ``parent``."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = _stat(int(entry))
            if stat and stat[1] == parent:
                found.append((int(entry), _program(int(entry))))
    return found


def _stat(pid):
    """``(state, parent pid)`` of ``pid``, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return fields[0], int(fields[1])


def _program(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return os.path.basename(f.read().split(b"\0")[0]).decode()
    except OSError:
        return ""


def _zombie(pid):
    stat = _stat(pid)
    return stat is not None and stat[0] == "Z"


def _alive(pid, program):
    """Whether ``pid`` is a live (not zombie) process running ``program``:
    a PID that was reused by another program is not ours to signal."""
    stat = _stat(pid)
    return stat is not None and stat[0] != "Z" and _program(pid) == program
