# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""phoc, the phone compositor on wlroots, nested in an X display:
input-method-v2, as on sway, for GTK's text-input-v3.

phoc makes its seat only for an input device, and its headless backend
has none: without a seat the daemon gets no input method. Nested in X it
has the X display's keyboard and pointer.
"""

import os
import shutil

from .processes import CannotRun, Child
from .wayland_socket import wait_for_socket

# No Xwayland: phoc then starts no process of its own.
_CONFIG = """[core]
xwayland=false
"""


def start_phoc(workdir, env, x_display, timeout=10.0):
    """Starts phoc on ``x_display`` with its socket in ``env``'s
    XDG_RUNTIME_DIR; returns ``(child, socket name)``."""
    if not shutil.which("phoc"):
        raise CannotRun("phoc is not installed")
    config = os.path.join(workdir, "phoc.ini")
    with open(config, "w") as f:
        f.write(_CONFIG)
    runtime = env["XDG_RUNTIME_DIR"]
    phoc_env = {"PATH": env["PATH"], "LANG": env["LANG"],
                "HOME": env["HOME"], "XDG_RUNTIME_DIR": runtime,
                "DISPLAY": x_display, "WLR_BACKENDS": "x11",
                "WLR_X11_OUTPUTS": "1", "WLR_RENDERER": "pixman",
                "GSETTINGS_BACKEND": "memory"}
    log_path = os.path.join(workdir, "phoc.log")
    child = Child(["phoc", "-C", config], env=phoc_env, log_path=log_path)
    try:
        path = wait_for_socket("phoc", child, runtime, log_path, timeout)
    except BaseException:
        child.stop()
        raise
    return child, os.path.basename(path)
