# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Screenshots of a Wayland session's screen, and where two differ.

A compositor nested in an X display (weston, KWin, mutter): ImageMagick's
``import`` of the X screen that its window is on; the others: grim, through
the wlroots screencopy protocol.
"""

import os
import subprocess


def screenshot(session, path):
    """Saves the session's screen to the PPM file ``path``: written at
    once, where PNG's compression of a gradient background takes a
    second."""
    if session.display:
        command = ["import", "-window", "root", "ppm:" + path]
        env = {"DISPLAY": session.display,
               "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    else:
        command, env = ["grim", "-t", "ppm", path], session.app_env()
    subprocess.run(command, env=env, check=True, timeout=10,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


def changed_box(before, after):
    """The smallest rectangle holding every pixel in which the image files
    ``before`` and ``after`` differ, as ``(x, y, width, height)``; None
    when they are the same."""
    result = subprocess.run(
        ["convert", before, after, "-compose", "difference", "-composite",
         "-format", "%@", "info:"], check=True, timeout=10,
        capture_output=True, text=True)
    size, x, y = result.stdout.strip().split("+")
    width, height = (int(n) for n in size.split("x"))
    return (int(x), int(y), width, height) if width and height else None
