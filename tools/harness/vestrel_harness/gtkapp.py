# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The test's handle on gtk_field.py, a real GTK 3 or GTK 4 application."""

import json
import os
import subprocess


from .controller import input_contexts
from .waiting import pump, wait_until

DEBIAN_PYTHON = "/usr/bin/python3"
# The late X message comes within milliseconds of the FocusIn.
_FOCUS_SETTLE_S = 0.1
# How long the daemon may take to show a field's FocusIn before the
# field is focused again.
_DAEMON_FOCUS_S = 2.0
_FOCUS_ATTEMPTS = 3
_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                       "gtk_field.py")


def gtk_argv(program, gtk=3, password_entry=False, form=False):
    """The command line of gtk_field.py on GTK ``gtk`` (3 or 4); ``form``
    makes field 1 an Entry."""
    if gtk not in (3, 4):
        raise ValueError("gtk is 3 or 4")
    return [DEBIAN_PYTHON, _SCRIPT, program] + \
        (["password"] if password_entry else []) + \
        (["gtk4"] if gtk == 4 else []) + (["form"] if form else [])


class GtkFieldApp:
    """Starts gtk_field.py in an X session and follows what it reports.

    The process belongs to the session and ends with it at the latest.

    Args:
        session: a started ``Session`` with ``x11=True``.
        program: the application's program name.
        password_entry: make field 2 a password field.
        gtk: the GTK version, 3 or 4.
        form: make field 1 an Entry, so that Tab goes on to field 2.

    Attributes:
        messages: every message the application has printed, in order.
        state: the last "state" message, or None.
    """

    def __init__(self, session, program="xed", password_entry=False,
                 gtk=3, form=False):
        if not session.display:
            raise ValueError("the GTK application needs an X session")
        env = session.app_env(GTK_IM_MODULE="fcitx", NO_AT_BRIDGE="1")
        self._start(session, gtk_argv(program, gtk, password_entry, form),
                    env, f"gtk{gtk}-{program}", program)

    def _start(self, session, argv, env, log_name, program):
        """Starts the application and follows its reports; ``program`` is
        the name the daemon reports for its contexts."""
        self._follow(session, program)
        self.child = session.spawn(
            argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            log_path=os.path.join(session.workdir, f"{log_name}.log"))
        self.child.watch_lines(self._on_line)

    def _follow(self, session, program):
        """Gets ready for the reports of an application of ``session``
        whose contexts the daemon reports as ``program``."""
        self.program = program
        self.bus_address = session.bus_address
        self.messages = []
        self.state = None

    def wait_ready(self, timeout=15.0):
        """Waits until the window is active and the input-method module has
        set up both fields' input contexts; no field has focus yet.

        The module names a new context's X display to the daemon in an X
        message sent just before it sets the context's capabilities, and
        the daemon takes focus away from a context when that message
        arrives; so a field is focused only once both contexts show their
        capabilities in the daemon.
        """
        self.wait_state(lambda s: s["active"], timeout, "an active window")
        wait_until(lambda: sum(c["program"] == self.program and
                               bool(c["flags"]) for c in
                               input_contexts(self.bus_address)) >= 2,
                   timeout, "the input contexts of both fields set up")

    def _on_line(self, line):
        message = json.loads(line)
        self.messages.append(message)
        if message["event"] == "state":
            self.state = message

    def command(self, line):
        """Sends one command line ("focus 2", "state", ...)."""
        self.child.process.stdin.write(line.encode() + b"\n")
        self.child.process.stdin.flush()

    def clear(self):
        """Empties both fields and focuses field 1."""
        # The application reads one command at a time: the next goes once
        # this one is answered.
        since = len(self.messages)
        self.command("clear")
        wait_until(lambda: any(m["event"] == "state" and
                               m["fields"] == ["", ""]
                               for m in self.messages[since:]),
                   what="empty fields")
        self.focus(1)

    def focus(self, field, timeout=5.0):
        """Gives keyboard focus to field 1 or 2 (0: the button) and waits
        until the application has moved it.

        For a field it also waits until the daemon has that field's
        context focused and keeps it so for a moment: the daemon takes the
        focus from a context when the module's X message that names the
        context's display is handled after the first FocusIn; the focus
        is then given again, as a user would click the field.
        """
        for _ in range(_FOCUS_ATTEMPTS):
            self._move_focus(field, timeout)
            if field == 0 or self._daemon_keeps_focus(_DAEMON_FOCUS_S):
                return
            self._move_focus(0, timeout)
        raise RuntimeError(f"the daemon does not keep field {field} "
                           "focused")

    def _move_focus(self, field, timeout):
        self.command(f"focus {field}")
        self.wait_state(lambda s: s["focus"] == field, timeout,
                        f"field {field} focused")

    def _daemon_keeps_focus(self, timeout):
        def ours_focused():
            return any(c["focus"] and c["program"] == self.program
                       for c in input_contexts(self.bus_address))
        # A FocusIn that the late X message overtook never shows at all:
        # then the field is focused again, too.
        try:
            wait_until(ours_focused, timeout, "the daemon to focus the field")
        except TimeoutError:
            return False
        pump(_FOCUS_SETTLE_S)
        return ours_focused()

    def wait_state(self, condition, timeout=5.0, what="a matching state"):
        """Waits for a state report that satisfies ``condition(state)``."""
        return wait_until(lambda: self.state and condition(self.state) and
                          self.state, timeout, f"GTK application: {what}")

    def activations(self, field):
        """How often Return has activated the Entry ``field``."""
        return sum(m["event"] == "activate" and m["field"] == field
                   for m in self.messages)

    def inserts(self, field):
        """The texts of every insertion into ``field``, in order."""
        return [m["text"] for m in self.messages
                if m["event"] == "insert" and m["field"] == field]

    def text(self, field):
        return self.state["fields"][field - 1] if self.state else None

    def quit(self, timeout=5.0):
        """Asks the application to quit and waits for it."""
        if self.child.running():
            self.command("quit")
            try:
                self.child.process.wait(timeout)
            except subprocess.TimeoutExpired:
                pass
        return self.child.stop()
