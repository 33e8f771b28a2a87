# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""weston nested in an X display, with fcitx5 as its input method: the
input-method-v1 route.

weston starts the input method itself, with no arguments, through the
``[input-method] path`` of its configuration (``launched``).
"""

import os

from .launched import WAYLAND_NAME, start_with_input_method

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


def start_weston(workdir, env, x_display, addon_dir, data_dir, addons,
                 log_rules):
    """Starts weston on ``x_display`` with the session's fcitx5 as its
    input method; waits until the daemon's objects answer on the bus.

    Args:
        env: the daemon's environment (bus, HOME and XDG dirs); weston
            gets its HOME, XDG_RUNTIME_DIR and PATH.
        addons: the daemon's addons besides the base ones.

    Returns ``(compositor, daemon, DaemonLog)`` as
    ``launched.start_with_input_method``.
    """
    weston_env = {key: env[key] for key in
                  ("PATH", "LANG", "HOME", "XDG_RUNTIME_DIR")}
    weston_env["DISPLAY"] = x_display
    width, height = OUTPUT_SIZE

    def command_of(wrapper):
        config = os.path.join(workdir, "weston.ini")
        with open(config, "w") as f:
            f.write(_CONFIG.format(wrapper=wrapper))
        return ["weston", "--backend=x11-backend.so", "--use-pixman",
                f"--width={width}", f"--height={height}",
                f"--socket={WAYLAND_NAME}", "-c", config]
    return start_with_input_method("weston", command_of, weston_env, workdir,
                                   env, addon_dir, data_dir, addons,
                                   log_rules)
