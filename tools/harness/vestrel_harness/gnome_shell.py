# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""GNOME Shell nested in an X display, without Xwayland: native fields
(text-input-v3) reach the daemon through the shell, which speaks the IBus
protocol to Fcitx5's ibusfrontend.

The shell wants a system bus (a private one here, with none of the
system's services: it goes on without them) and the IBus address, which
the daemon writes once it runs: so the daemon starts first. The shell
starts in its overview, where no window has the keyboard until the user
leaves it (``leave_overview``).
"""

import glob
import os
import shutil
import subprocess

from .busdaemon import start_bus
from .processes import CannotRun, Child
from .wayland_socket import wait_for_socket

WAYLAND_NAME = "wayland-0"


def ibus_address(config_home):
    """The address of the daemon's IBus server, from the file that its
    ibusfrontend writes for IBus clients."""
    for path in sorted(glob.glob(os.path.join(config_home, "ibus", "bus",
                                              "*"))):
        with open(path) as f:
            for line in f:
                if line.startswith("IBUS_ADDRESS="):
                    return line.split("=", 1)[1].strip()
    raise RuntimeError("the daemon wrote no IBus address")


def start_gnome_shell(workdir, env, x_display, timeout=30.0):
    """Starts a system bus and GNOME Shell on ``x_display``, with its
    socket in ``env``'s XDG_RUNTIME_DIR; returns ``(children, socket
    name)``, the children in the order they started."""
    if not shutil.which("gnome-shell"):
        raise CannotRun("gnome-shell is not installed")
    system_bus, system_address = start_bus(workdir, env, "system")
    shell_env = dict(env, DISPLAY=x_display, GSETTINGS_BACKEND="memory",
                     DBUS_SYSTEM_BUS_ADDRESS=system_address,
                     IBUS_ADDRESS=ibus_address(env["XDG_CONFIG_HOME"]))
    log_path = os.path.join(workdir, "gnome-shell.log")
    try:
        shell = Child(["gnome-shell", "--nested", "--wayland", "--no-x11",
                       f"--wayland-display={WAYLAND_NAME}"],
                      env=shell_env, log_path=log_path)
    except BaseException:
        system_bus.stop()
        raise
    try:
        path = wait_for_socket("gnome-shell", shell, env["XDG_RUNTIME_DIR"],
                               log_path, timeout)
    except BaseException:
        shell.stop()
        system_bus.stop()
        raise
    return [system_bus, shell], os.path.basename(path)


def leave_overview(x_display):
    """Presses Escape in the shell's window, as a user leaves the overview
    that the shell starts in."""
    subprocess.run(["xdotool", "mousemove", "100", "100", "key", "Escape"],
                   env={"DISPLAY": x_display,
                        "PATH": os.environ.get("PATH", "/usr/bin:/bin")},
                   check=True, timeout=10)
