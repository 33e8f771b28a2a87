# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""sway headless, the wlroots compositor of the input-method-v2 route.

sway refuses to run as root, so under root it runs as the unprivileged
user nobody, with a runtime dir of its own; its socket is linked into the
session's runtime dir, where the daemon and the applications find it.
"""

import glob
import os
import pwd
import subprocess

from .processes import Child
from .wayland_socket import wait_for_socket

SWAY_USER = "nobody"
SWAY_GROUP = "nogroup"
WAYLAND_NAME = "wayland-0"
# No Xwayland, no bar, no background: sway then starts no process of its
# own, so nothing outlives it.
_CONFIG = """output HEADLESS-1 resolution 1024x600
xwayland disable
"""


def start_sway(workdir, env, timeout=10.0):
    """Starts sway below ``workdir`` and links its socket as WAYLAND_NAME
    into ``env``'s XDG_RUNTIME_DIR; returns ``(child, WAYLAND_NAME)``."""
    home = os.path.join(workdir, "sway")
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700)
    config = os.path.join(home, "config")
    with open(config, "w") as f:
        f.write(_CONFIG)
    command = ["sway", "-c", config]
    if os.geteuid() == 0:
        command = _as_unprivileged(command, workdir, (home, runtime, config))
    sway_env = {
        "PATH": env["PATH"], "LANG": env.get("LANG", "C.UTF-8"),
        "HOME": home, "XDG_RUNTIME_DIR": runtime,
        "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
        "WLR_HEADLESS_OUTPUTS": "1", "WLR_RENDERER": "pixman",
    }
    log_path = os.path.join(workdir, "sway.log")
    child = Child(command, env=sway_env, log_path=log_path)
    try:
        path = wait_for_socket("sway", child, runtime, log_path, timeout)
        os.symlink(path, os.path.join(env["XDG_RUNTIME_DIR"], WAYLAND_NAME))
    except BaseException:
        child.stop()
        raise
    return child, WAYLAND_NAME


def swaymsg(workdir, command, timeout=5.0):
    """Runs a sway command (e.g. "workspace 2") in the sway that
    ``start_sway`` started below ``workdir``, through its IPC socket."""
    sockets = glob.glob(os.path.join(workdir, "sway", "runtime",
                                     "sway-ipc.*.sock"))
    if len(sockets) != 1:
        raise RuntimeError(f"not one sway IPC socket: {sockets}")
    subprocess.run(["swaymsg", "-s", sockets[0], command], check=True,
                   timeout=timeout, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def _as_unprivileged(command, workdir, owned):
    """``command`` run as SWAY_USER, who gets the paths ``owned``."""
    user = pwd.getpwnam(SWAY_USER)
    # The user has to reach its own dirs below the session's (mode 0700).
    os.chmod(workdir, 0o711)
    for path in owned:
        os.chown(path, user.pw_uid, user.pw_gid)
    # The change of user clears the parent-death signal that Child sets;
    # setpriv sets it again after the change.
    return ["setpriv", f"--reuid={SWAY_USER}", f"--regid={SWAY_GROUP}",
            "--clear-groups", "--pdeathsig", "KILL"] + command
