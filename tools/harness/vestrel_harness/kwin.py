# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""KWin (Plasma's compositor) nested in an X display, with fcitx5 as its
input method: GTK's text-input-v3 and Qt's text-input-v2 reach the daemon
on input-method-v1.

KWin offers input-method-v1 only to the input method it starts itself
(``--inputmethod``, see ``launched``). Debian's binary carries the file
capability cap_sys_resource, which a container whose bounding set lacks it
cannot exec: a plain copy of it, without the capability, runs. The GL
scene cannot bind pixmaps on Xvfb; the QPainter one draws there.
"""

import os
import shutil

from .launched import WAYLAND_NAME, start_with_input_method
from .processes import CannotRun

KWIN_BINARY = "/usr/bin/kwin_wayland"
OUTPUT_SIZE = (800, 500)

# No animations: the screen shows at once what the clients draw.
_KDEGLOBALS = "[KDE]\nAnimationDurationFactor=0\n"


def start_kwin(workdir, env, x_display, addon_dir, data_dir, addons,
               log_rules):
    """Starts KWin on ``x_display`` with the session's fcitx5 as its input
    method; waits until the daemon's objects answer on the bus.

    Args:
        env: the daemon's environment (bus, HOME and XDG dirs); KWin gets
            them too.
        addons: the daemon's addons besides the base ones.

    Returns ``(compositor, daemon, DaemonLog)`` as
    ``launched.start_with_input_method``.
    """
    if not os.path.exists(KWIN_BINARY):
        raise CannotRun(f"{KWIN_BINARY} is not installed (kwin-wayland)")
    binary = os.path.join(workdir, "kwin_wayland")
    shutil.copyfile(KWIN_BINARY, binary)
    os.chmod(binary, 0o755)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "kdeglobals"), "w") as f:
        f.write(_KDEGLOBALS)
    kwin_env = dict(env, KWIN_COMPOSE="Q")
    width, height = OUTPUT_SIZE

    def command_of(wrapper):
        return [binary, "--x11-display", x_display,
                "--socket", WAYLAND_NAME, "--width", str(width),
                "--height", str(height), "--no-lockscreen",
                "--no-global-shortcuts", "--no-kactivities",
                "--inputmethod", wrapper]
    return start_with_input_method("kwin", command_of, kwin_env, workdir, env,
                                   addon_dir, data_dir, addons, log_rules)
