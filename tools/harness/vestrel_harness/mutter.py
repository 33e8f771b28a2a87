# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""mutter, GNOME's compositor, nested in an X display, without Xwayland.

mutter 43 offers text-input-v3 and no input-method protocol: native
fields go to GNOME's own input method, so the daemon reaches applications
here only through the toolkits' fcitx modules (the D-Bus route).
"""

import os
import shutil

from .processes import CannotRun, Child
from .wayland_socket import wait_for_socket

WAYLAND_NAME = "wayland-0"
# No animations: the screen shows at once what the clients draw. In a
# configuration dir of mutter's own, which the applications' settings do
# not overwrite.
_SETTINGS = "[org/gnome/desktop/interface]\nenable-animations=false\n"


def start_mutter(workdir, env, x_display, timeout=15.0):
    """Starts mutter on ``x_display`` with its socket in ``env``'s
    XDG_RUNTIME_DIR; returns ``(child, socket name)``."""
    if not shutil.which("mutter"):
        raise CannotRun("mutter is not installed")
    mutter_env = {key: env[key] for key in
                  ("PATH", "LANG", "HOME", "XDG_RUNTIME_DIR",
                   "DBUS_SESSION_BUS_ADDRESS")}
    config = os.path.join(workdir, "mutter-config")
    settings = os.path.join(config, "glib-2.0", "settings")
    os.makedirs(settings)
    with open(os.path.join(settings, "keyfile"), "w") as f:
        f.write(_SETTINGS)
    mutter_env.update(DISPLAY=x_display, XDG_CONFIG_HOME=config,
                      GSETTINGS_BACKEND="keyfile")
    log_path = os.path.join(workdir, "mutter.log")
    child = Child(["mutter", "--nested", "--wayland", "--no-x11",
                   "--sm-disable", f"--wayland-display={WAYLAND_NAME}"],
                  env=mutter_env, log_path=log_path)
    try:
        path = wait_for_socket("mutter", child, env["XDG_RUNTIME_DIR"],
                               log_path, timeout)
    except BaseException:
        child.stop()
        raise
    return child, os.path.basename(path)
