# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A client of Fcitx5's D-Bus frontend, the protocol of the GTK and Qt
input-method modules.

``FrontendApp`` is one application's connection; each ``EditorField`` is one
of its text fields with its own input context. A field behaves like a simple
editor: it keeps a buffer, a cursor and an anchor, applies CommitString and
DeleteSurroundingText, and reports its surrounding text back after every
change and on focus-in, as a toolkit does. Signals are handled while
``waiting.pump`` or ``waiting.wait_until`` runs.
"""

import dbus

from . import capability
from .daemon import FCITX_NAME, FRONTEND_INTERFACE, FRONTEND_PATH
from .waiting import MAIN_LOOP

CONTEXT_INTERFACE = "org.fcitx.Fcitx.InputContext1"
CALL_TIMEOUT_S = 5.0


class FrontendApp:
    """One application on the private bus.

    Args:
        bus_address: the session's bus.
        program: the program name its input contexts report.
        display: the display hint sent to CreateInputContext ("x11:",
            "wayland:", ...); None sends none, as a client that does not
            know its display.
    """

    def __init__(self, bus_address, program, display=None):
        self.connection = dbus.bus.BusConnection(bus_address,
                                                 mainloop=MAIN_LOOP)
        self.program = program
        self.display = display
        self._im = self.connection.get_object(FCITX_NAME, FRONTEND_PATH,
                                              introspect=False)

    def field(self, flags=capability.EDITOR, text=""):
        """Creates a field with capability ``flags`` holding ``text``, the
        cursor at its end."""
        options = [("program", self.program)]
        if self.display is not None:
            options.append(("display", self.display))
        path, uuid = self._im.CreateInputContext(
            dbus.Array(options, signature="(ss)"),
            dbus_interface=FRONTEND_INTERFACE, timeout=CALL_TIMEOUT_S)
        return EditorField(self.connection, str(path), bytes(uuid), flags,
                           text)

    def close(self):
        """Drops the connection; the daemon then destroys its contexts."""
        self.connection.close()


class EditorField:
    """A text field behind one input context of the D-Bus frontend.

    Attributes:
        text, cursor, anchor: the buffer and the selection, in code points.
        events: what the daemon did to the field, in order:
            ``("commit", text)``, ``("delete", offset, size)`` and
            ``("key", keysym, state, release)`` for a forwarded key.
        panels: every UpdateClientSideUI, as a dict with the keys
            "preedit", "aux_up" and "aux_down" (plain strings) and
            "candidates" (a list of (label, text)).
        uuid: the context's UUID as the daemon reports it.
        on_event: when set, called with each new entry of ``events``.
        errors: failed reports of the surrounding text made while handling
            a signal (a toolkit ignores them: the daemon may have gone).
    """

    def __init__(self, connection, path, uuid, flags, text):
        self.path = path
        self.uuid = uuid
        self.flags = flags
        self.text = text
        self.cursor = self.anchor = len(text)
        self.events = []
        self.panels = []
        self.errors = []
        self.on_event = None
        self._context = connection.get_object(FCITX_NAME, path,
                                              introspect=False)
        handlers = {
            "CommitString": self._on_commit,
            "DeleteSurroundingText": self._on_delete,
            "UpdateClientSideUI": self._on_panel,
            "ForwardKey": self._on_forward_key,
        }
        self._receivers = [
            connection.add_signal_receiver(
                handler, signal_name=member, dbus_interface=CONTEXT_INTERFACE,
                path=path)
            for member, handler in handlers.items()]
        self._call("SetCapability", dbus.UInt64(flags))

    def _call(self, method, *args):
        return self._context.get_dbus_method(method, CONTEXT_INTERFACE)(
            *args, timeout=CALL_TIMEOUT_S)

    @property
    def commits(self):
        """The texts of every CommitString, in order."""
        return [e[1] for e in self.events if e[0] == "commit"]

    def focus_in(self):
        self._call("FocusIn")
        self.report_surrounding()

    def focus_out(self):
        self._call("FocusOut")

    def reset(self):
        self._call("Reset")

    def press_key(self, keysym, text, then=None):
        """Presses and releases one key through ProcessKeyEvent; when the
        input method leaves the press alone, ``text`` is typed into the
        buffer as a toolkit would, and the surrounding text reported.

        Without ``then`` the press waits for its answer, and signals that
        arrive meanwhile are handled only after the typed text. With
        ``then`` the press is sent without waiting, as a toolkit's module
        does: the answer is handled in turn with the signals, so what the
        daemon committed or deleted before it saw the key lands before the
        typed text; ``then()`` is called after the release."""
        if then is None:
            self._after_press(self._key(keysym, False), keysym, text)
            return

        def answered(handled):
            try:
                self._after_press(bool(handled), keysym, text)
            except dbus.DBusException as error:
                self.errors.append(error.get_dbus_name())
            then()

        def failed(error):
            self.errors.append(error.get_dbus_name())
            then()

        self._context.get_dbus_method("ProcessKeyEvent", CONTEXT_INTERFACE)(
            *self._key_arguments(keysym, False), timeout=CALL_TIMEOUT_S,
            reply_handler=answered, error_handler=failed)

    def _after_press(self, handled, keysym, text):
        if not handled:
            self._insert(text)
            self.report_surrounding()
        self._key(keysym, True)

    def _key(self, keysym, release):
        return bool(self._call("ProcessKeyEvent",
                               *self._key_arguments(keysym, release)))

    @staticmethod
    def _key_arguments(keysym, release):
        return (dbus.UInt32(keysym), dbus.UInt32(0), dbus.UInt32(0),
                dbus.Boolean(release), dbus.UInt32(0))

    def destroy(self):
        for receiver in self._receivers:
            receiver.remove()
        self._call("DestroyIC")

    def report_surrounding(self):
        """Sends SetSurroundingText when the field offers surrounding
        text."""
        if self.flags & capability.SURROUNDING_TEXT:
            self._call("SetSurroundingText", dbus.String(self.text),
                       dbus.UInt32(self.cursor), dbus.UInt32(self.anchor))

    def _insert(self, text):
        start, end = sorted((self.cursor, self.anchor))
        self.text = self.text[:start] + text + self.text[end:]
        self.cursor = self.anchor = start + len(text)

    def _report_after_signal(self):
        try:
            self.report_surrounding()
        except dbus.DBusException as error:
            self.errors.append(error.get_dbus_name())

    def _record(self, event):
        self.events.append(event)
        if self.on_event:
            self.on_event(event)

    def _on_commit(self, text):
        self._record(("commit", str(text)))
        self._insert(str(text))
        self._report_after_signal()

    def _on_delete(self, offset, size):
        self._record(("delete", int(offset), int(size)))
        start = max(0, self.cursor + int(offset))
        end = min(len(self.text), start + int(size))
        self.text = self.text[:start] + self.text[end:]
        self.cursor = self.anchor = start
        self._report_after_signal()

    def _on_forward_key(self, keysym, state, release):
        self._record(("key", int(keysym), int(state), bool(release)))

    def _on_panel(self, preedit, _preedit_cursor, aux_up, aux_down,
                  candidates, *_paging):
        def plain(formatted):
            return "".join(str(piece[0]) for piece in formatted)
        self.panels.append({
            "preedit": plain(preedit),
            "aux_up": plain(aux_up),
            "aux_down": plain(aux_down),
            "candidates": [(str(label), str(text))
                           for label, text in candidates],
        })
