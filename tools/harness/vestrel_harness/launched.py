# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A compositor that starts fcitx5 itself as its input method (weston,
KWin): only the process it starts gets the input-method protocol.

The compositor runs a wrapper script that sets the session's environment
and execs fcitx5; the daemon's PID is asked from the private bus, as the
owner of fcitx5's name. A compositor may start its input method again when
it dies, so the compositor is stopped first and the daemon after it.
"""

import os
import shlex
import signal
import time

import dbus

from .daemon import (BASE_ADDONS, FCITX_NAME, FRONTEND_INTERFACE,
                     FRONTEND_PATH, INPUT_INTERFACE, INPUT_PATH, DaemonLog,
                     _answers, daemon_environment)
from .processes import CannotRun, Child, log_tail
from .waiting import wait_until

# The socket the compositor is told to listen on.
WAYLAND_NAME = "wayland-0"
# The parent-death signal ends the daemon with the compositor even when the
# compositor is killed; the compositor keeps WAYLAND_SOCKET, the daemon's
# connection, open for it. The daemon works in the session's directory,
# as start_fcitx5's does.
_WRAPPER = """#!/bin/sh
{exports}
unset DISPLAY
cd {workdir}
exec setpriv --pdeathsig TERM {command} >> {log} 2>&1
"""


def start_with_input_method(name, command_of, compositor_env, workdir,
                            env, addon_dir, data_dir, addons, log_rules,
                            timeout=15.0):
    """Starts the compositor and waits until the daemon it started answers
    on the bus with the addon's object.

    Args:
        name: the compositor's name, for its log file and messages.
        command_of: gives the compositor's command line for the path of
            the wrapper script it is to start as its input method.
        compositor_env: the compositor's whole environment.
        env: the daemon's environment (bus, HOME and XDG dirs).
        addons: the daemon's addons besides BASE_ADDONS.

    Returns ``(Compositor, daemon, DaemonLog)``; the daemon is a
    ``LaunchedProcess``, which ends with the compositor.
    """
    log_path = os.path.join(workdir, "fcitx5.log")
    wrapper = _write_wrapper(workdir, log_path,
                             daemon_environment(env, addon_dir, data_dir), [
        "fcitx5", "--disable=all",
        "--enable=" + ",".join(BASE_ADDONS + tuple(addons)),
        "--verbose=" + log_rules])
    address = env["DBUS_SESSION_BUS_ADDRESS"]
    daemon = LaunchedProcess(address, "fcitx5")
    compositor_log = os.path.join(workdir, f"{name}.log")
    socket = os.path.join(compositor_env["XDG_RUNTIME_DIR"], WAYLAND_NAME)
    compositor = Compositor(Child(command_of(wrapper), env=compositor_env,
                                  log_path=compositor_log))

    def ready():
        if not compositor.running():
            status = compositor.child.process.returncode
            if not os.path.exists(socket):
                raise CannotRun(f"{name} ended at its start with status "
                                f"{status}: {log_tail(compositor_log)}")
            raise RuntimeError(f"{name} exited with status {status}")
        return (_answers(address, INPUT_PATH, INPUT_INTERFACE) and
                _answers(address, FRONTEND_PATH, FRONTEND_INTERFACE) and
                daemon.find())

    try:
        wait_until(ready, timeout, f"{name}'s input method with the vestrel "
                   "object")
    except BaseException:
        compositor.stop()
        raise
    return compositor, daemon, DaemonLog(log_path)


def _write_wrapper(workdir, log_path, env, command):
    """Writes the script that the compositor runs as its input method."""
    path = os.path.join(workdir, "input-method")
    with open(path, "w") as f:
        f.write(_WRAPPER.format(
            exports="\n".join(f"export {key}={shlex.quote(value)}"
                              for key, value in sorted(env.items())),
            workdir=shlex.quote(workdir), log=shlex.quote(log_path),
            command=" ".join(shlex.quote(word) for word in command)))
    os.chmod(path, 0o755)
    return path


class Compositor:
    """The compositor process; ``stop`` also waits for the clients it
    started (its shell, its input method), which end with it."""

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
    """The daemon that the compositor started, known by the PID of the
    owner of fcitx5's name on the private bus, and ended by that PID only.
    """

    def __init__(self, bus_address, program):
        self.bus_address = bus_address
        self.program = program
        self._pid = None

    def find(self):
        """Asks the bus for the daemon's PID (a compositor starts a new
        daemon when one dies); returns it, or None while none owns the
        name."""
        connection = dbus.bus.BusConnection(self.bus_address)
        try:
            self._pid = int(connection.call_blocking(
                "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "GetConnectionUnixProcessID", "s",
                (FCITX_NAME,), timeout=2.0))
        except dbus.DBusException:
            return None
        finally:
            connection.close()
        return self._pid

    @property
    def pid(self):
        """The PID last found (the daemon leaves the bus as it ends)."""
        return self._pid

    def running(self):
        return self._pid is not None and _alive(self._pid, self.program)

    def stop(self):
        return end_launched(self._pid, self.program) if self._pid else None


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
