# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A real text editor of Debian (gedit, mousepad, ...) in a session, on
its toolkit's fcitx module: under the X display of a ``Session(x11=True)``
with openbox as its window manager, or in a ``WaylandSession``. Its text
is read back over AT-SPI on a private accessibility bus, pressing no
keys: keys of a read-back (select all, then back to the end) go through
the field's input context, whose last report can then show the cursor
where the keys left it before the toolkit moved it on."""

import os
import shutil
import subprocess
import time

from .a11y import TextReader, start_a11y_bus
from .controller import input_contexts
from .processes import CannotRun
from .waiting import wait_until

# How long a click into the document may take to focus it.
_CLICK_S = 3.0


class EditorApp:
    """Starts ``argv`` (an editor with one empty document) and waits until
    the daemon has the editor's ``program`` field focused."""

    # An editor with its accessibility bridge can take half a minute to
    # show its window on a machine busy with other tests.
    def __init__(self, session, argv, program, timeout=60.0):
        if not shutil.which(argv[0]):
            raise CannotRun(f"{argv[0]} is not installed")
        self.session = session
        self.program = program
        address = start_a11y_bus(session)
        self._reader = TextReader(session, address)
        wayland = getattr(session, "wayland_display", None) is not None
        extra = {"GTK_IM_MODULE": "fcitx", "QT_IM_MODULE": "fcitx",
                 "GSETTINGS_BACKEND": "memory",
                 "AT_SPI_BUS_ADDRESS": address}
        if wayland:
            extra.update(GDK_BACKEND="wayland", QT_QPA_PLATFORM="wayland")
        else:
            # Some toolkits give a window the keyboard only through a
            # window manager: GTK 4 reports no focus until then.
            session.spawn(["openbox"], log_path=os.path.join(
                session.workdir, "openbox.log"))
        self.child = session.spawn(argv, env=session.app_env(**extra),
                                   log_path=os.path.join(
                                       session.workdir, f"{program}.log"))
        what = f"{program}'s document focused in the daemon"
        if wayland:
            # The compositor gives a new window the keyboard, and the
            # editor its document the focus.
            wait_until(self._focused, timeout, what)
        else:
            self._click_into_document(timeout, what)

    def _click_into_document(self, timeout, what):
        """As a user would, click into the document: the window has the
        keyboard then, and the document, not a tool bar, has the focus. A
        window still being laid out can take the click elsewhere, and a
        program may show a small window of its own beside its main one:
        each try clicks the largest window it has then."""
        deadline = time.monotonic() + timeout
        while True:
            window, width, height = self._largest_window(timeout)
            self._xdotool("windowactivate", "--sync", window, "mousemove",
                          "--window", window, str(width // 2),
                          str(height // 2), "click", "1", check=False)
            left = deadline - time.monotonic()
            try:
                wait_until(self._focused, max(min(_CLICK_S, left), 0), what)
                return
            except TimeoutError:
                if left <= _CLICK_S:
                    fields = [(c["program"], c["focus"]) for c in
                              input_contexts(self.session.bus_address)]
                    raise TimeoutError(
                        f"no {what}: clicked window {window} ({width}x"
                        f"{height}); the daemon's fields (program, focus): "
                        f"{fields}") from None

    def _largest_window(self, timeout):
        """``(window, width, height)`` of the program's largest visible
        window; one that went meanwhile is passed over."""
        found = []
        for window in self._xdotool("search", "--sync", "--onlyvisible",
                                    "--pid", str(self.child.pid),
                                    timeout=timeout).split():
            shell = self._xdotool("getwindowgeometry", "--shell", window,
                                  check=False)
            geometry = dict(line.split("=", 1) for line in shell.split())
            if "WIDTH" in geometry and "HEIGHT" in geometry:
                found.append((int(geometry["WIDTH"]) *
                              int(geometry["HEIGHT"]), window,
                              int(geometry["WIDTH"]),
                              int(geometry["HEIGHT"])))
        if not found:
            raise TimeoutError(f"no window of {self.program} to click into")
        _, window, width, height = max(found)
        return window, width, height

    def _focused(self):
        return any(c["focus"] and c["program"] == self.program
                   for c in input_contexts(self.session.bus_address))

    def _xdotool(self, *args, timeout=10.0, check=True):
        return subprocess.run(["xdotool", *args], env=self.session.app_env(),
                              check=check, timeout=timeout,
                              capture_output=True, text=True).stdout

    def read(self, timeout=5.0):
        """The document's whole text."""
        return wait_until(self._text, timeout,
                          f"{self.program}'s text over AT-SPI")[0]

    def _text(self):
        try:
            return (self._reader.read(self.child.pid),)
        except LookupError:
            return None

    def quit(self):
        return self.child.stop()
