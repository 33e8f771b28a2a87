# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A virtual X display (Xvfb) on a display number the server picks itself."""

import os
import subprocess

from .processes import Child, read_line_from


def start_xvfb(workdir, env, timeout=10.0):
    """Starts Xvfb on a free display; returns ``(child, ":N")``."""
    read_end, write_end = os.pipe()
    try:
        child = Child(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                       "1024x600x24", "-nolisten", "tcp"],
                      env=env, log_path=os.path.join(workdir, "xvfb.log"),
                      pass_fds=(write_end,))
    finally:
        os.close(write_end)
    try:
        display = ":" + read_line_from(read_end, timeout, "X display number")
    except BaseException:
        child.stop()
        raise
    return child, display


def focus_window(session, pid, timeout=10.0):
    """Gives the X input focus to the window of process ``pid`` (by its
    _NET_WM_PID), once it is mapped, as a window manager would on a click:
    Xvfb runs none."""
    def xdotool(*args):
        return subprocess.run(["xdotool", *args], env=session.app_env(),
                              check=True, timeout=timeout,
                              capture_output=True, text=True).stdout
    # A search with a command after it would take the command for a name.
    window = xdotool("search", "--sync", "--onlyvisible", "--pid",
                     str(pid)).split()[0]
    xdotool("windowfocus", "--sync", window)
