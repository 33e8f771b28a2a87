# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A real text editor of Debian (gedit, mousepad, kate, ...) under the X
display of a ``Session(x11=True)``, with openbox as its window manager,
on its toolkit's fcitx module; its text is read back through the
primary selection, as a user would select it."""

import os
import shutil
import subprocess

from .controller import input_contexts
from .processes import CannotRun
from .waiting import wait_until


class EditorApp:
    """Starts ``argv`` (an editor with one empty document) and waits until
    the daemon has the editor's ``program`` field focused.

    ``read`` selects all and puts the cursor back at the end: keys the
    field sees, so it is called only while no insertion waits to be
    undone.
    """

    def __init__(self, session, argv, program, timeout=30.0):
        if not shutil.which(argv[0]):
            raise CannotRun(f"{argv[0]} is not installed")
        self.session = session
        self.program = program
        # Some toolkits give a window the keyboard only through a window
        # manager: GTK 4 reports no focus until then.
        session.spawn(["openbox"],
                      log_path=os.path.join(session.workdir, "openbox.log"))
        env = session.app_env(GTK_IM_MODULE="fcitx", QT_IM_MODULE="fcitx",
                              NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory")
        self.child = session.spawn(argv, env=env, log_path=os.path.join(
            session.workdir, f"{program}.log"))
        # As a user would, click into the document: the window has the
        # keyboard then, and the document, not a tool bar, has the focus.
        window = self._xdotool("search", "--sync", "--onlyvisible", "--pid",
                               str(self.child.pid), timeout=timeout).split()[0]
        geometry = dict(line.split("=") for line in self._xdotool(
            "getwindowgeometry", "--shell", window).split())
        self._xdotool("windowactivate", "--sync", window, "mousemove",
                      "--window", window, str(int(geometry["WIDTH"]) // 2),
                      str(int(geometry["HEIGHT"]) // 2), "click", "1")
        wait_until(self._focused, timeout,
                   f"{program}'s document focused in the daemon")

    def _focused(self):
        return any(c["focus"] and c["program"] == self.program
                   for c in input_contexts(self.session.bus_address))

    def _xdotool(self, *args, timeout=10.0):
        return subprocess.run(["xdotool", *args], env=self.session.app_env(),
                              check=True, timeout=timeout,
                              capture_output=True, text=True).stdout

    def read(self, timeout=5.0):
        """The document's whole text, as the primary selection holds it
        while everything is selected. Each key is waited for: the toolkit
        hands keys to the daemon and handles them when it answers. Returns
        once the cursor is back at the end, where a text view gives up the
        selection."""
        self._xdotool("key", "--clearmodifiers", "ctrl+a")
        text = wait_until(lambda: self._selection("primary"), timeout,
                          f"{self.program} to select everything")
        self._xdotool("key", "--clearmodifiers", "ctrl+End")
        wait_until(lambda: self._selection("primary") is None, timeout,
                   f"{self.program} to put the cursor back at the end")
        return text.decode("utf-8", "replace")

    def _selection(self, name):
        """The X selection ``name`` as bytes, None while nobody owns it."""
        copied = subprocess.run(["xclip", "-o", "-selection", name],
                                env=self.session.app_env(),
                                capture_output=True, timeout=10)
        return copied.stdout if copied.returncode == 0 else None

    def quit(self):
        return self.child.stop()
