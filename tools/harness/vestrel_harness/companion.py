# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Callers of the addon's object /vestrel/Input on a private bus.

``Companion`` owns vestrel.Vestrel, as the companion application does;
``stranger`` gives a caller that does not. Both collect the signals that the
addon addresses to their connection; signals are handled while
``waiting.pump`` or ``waiting.wait_until`` runs.
"""

import dbus

from .daemon import FCITX_NAME, INPUT_INTERFACE, INPUT_PATH
from .waiting import MAIN_LOOP, wait_until

OWNER_NAME = "vestrel.Vestrel"
CALL_TIMEOUT_S = 5.0


class Caller:
    """A bus connection that calls the methods of vestrel.Input1.

    Method results come back as plain Python values. Refusals raise
    dbus.DBusException, whose get_dbus_name() is the error name.

    Attributes:
        focus: every Focus signal received, as ``(number, live)``.
        committed: every Committed signal received, as
            ``(job, code, delivered, total)``.
    """

    def __init__(self, bus_address):
        self.connection = dbus.bus.BusConnection(bus_address,
                                                 mainloop=MAIN_LOOP)
        self.focus = []
        self.committed = []
        self._object = self.connection.get_object(FCITX_NAME, INPUT_PATH,
                                                  introspect=False)
        for member, sink in (("Focus", self.focus),
                             ("Committed", self.committed)):
            self.connection.add_signal_receiver(
                self._collector(sink), signal_name=member,
                dbus_interface=INPUT_INTERFACE, path=INPUT_PATH)

    def close(self):
        self.connection.close()

    @staticmethod
    def _collector(sink):
        def collect(*values):
            sink.append(tuple(_plain(v) for v in values))
        return collect

    def _call(self, method, *args):
        reply = self._object.get_dbus_method(method, INPUT_INTERFACE)(
            *args, timeout=CALL_TIMEOUT_S)
        if isinstance(reply, tuple):
            return tuple(_plain(v) for v in reply)
        return _plain(reply)

    def context(self):
        """``(number, reachable, kinds, program, frontend, position)``."""
        return self._call("Context")

    def around(self):
        """``(number, before, after)``."""
        return self._call("Around")

    def commit(self, number, text, chunk=0, pause_ms=0):
        """``(code, job, delivered)``."""
        return self._call("Commit", dbus.Int32(number), dbus.String(text),
                          dbus.Int32(chunk), dbus.Int32(pause_ms))

    def undo_check(self, number):
        return self._call("UndoCheck", dbus.Int32(number))

    def undo(self, number, inserted, replacement):
        return self._call("Undo", dbus.Int32(number), dbus.String(inserted),
                          dbus.String(replacement))

    def cue(self, up, pre="", down=""):
        return self._call("Cue", dbus.String(up), dbus.String(pre),
                          dbus.String(down))

    def cue_off(self):
        return self._call("CueOff")

    def key(self, number, keys):
        """``(code, sent)``: presses and releases the chords of ``keys``
        ("BackSpace ctrl+a"), in order."""
        return self._call("Key", dbus.Int32(number), dbus.String(keys))

    def raw_call(self, method, signature, args, path=INPUT_PATH,
                 interface=INPUT_INTERFACE):
        """Calls ``method`` with exactly the D-Bus ``signature`` and
        ``args`` given, right or wrong; returns the reply's values."""
        reply = self.connection.call_blocking(
            FCITX_NAME, path, interface, method, signature, args,
            timeout=CALL_TIMEOUT_S)
        # python-dbus unpacks a reply of one value.
        values = reply if isinstance(reply, tuple) else (reply,)
        return tuple(_plain(v) for v in values)

    def send_call(self, method, signature, args, answers):
        """Sends a call without waiting for its answer: ``answers`` gets
        ``("reply", values)`` or ``("error", error name)`` when it comes,
        while ``waiting.pump`` or ``waiting.wait_until`` runs."""
        self.connection.call_async(
            FCITX_NAME, INPUT_PATH, INPUT_INTERFACE, method, signature, args,
            lambda *values: answers.append(
                ("reply", tuple(_plain(v) for v in values))),
            lambda error: answers.append(("error", error.get_dbus_name())),
            timeout=CALL_TIMEOUT_S * 12)

    def ping(self):
        """Pings the daemon's connection (org.freedesktop.DBus.Peer)."""
        self.connection.call_blocking(FCITX_NAME, "/",
                                      "org.freedesktop.DBus.Peer", "Ping",
                                      "", [], timeout=CALL_TIMEOUT_S)

    def wait_focus(self, since=0, live=True, timeout=5.0):
        """Waits for a Focus signal with the flag ``live`` among those after
        the first ``since`` received; returns its ``(number, live)``."""
        def found():
            return next((signal for signal in self.focus[since:]
                         if signal[1] == live), None)
        return wait_until(found, timeout, f"a Focus signal with live {live}")

    def wait_job_end(self, job, timeout=10.0):
        """Waits for the Committed signal that ends ``job`` (any status but
        1); returns the job's signals in order."""
        def ended():
            return any(s[0] == job and s[1] != 1 for s in self.committed)
        wait_until(ended, timeout, f"the end of job {job}")
        return [s for s in self.committed if s[0] == job]


class Companion(Caller):
    """The owner of vestrel.Vestrel.

    It takes the name and then makes one ``Context`` call, which returns
    only once the addon knows its owner, so the Focus signals of every
    later focus change reach it. It lets a later companion that asks with
    ``take_over`` have the name, which then changes hands in one step.
    """

    def __init__(self, bus_address, take_over=False):
        super().__init__(bus_address)
        flags = dbus.bus.NAME_FLAG_DO_NOT_QUEUE | \
            dbus.bus.NAME_FLAG_ALLOW_REPLACEMENT
        if take_over:
            flags |= dbus.bus.NAME_FLAG_REPLACE_EXISTING
        if self.connection.request_name(OWNER_NAME, flags) != \
                dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
            raise RuntimeError(f"{OWNER_NAME} is owned already")
        self.context()

    def release(self):
        """Gives vestrel.Vestrel up and stays on the bus, a stranger now."""
        self.connection.release_name(OWNER_NAME)


def stranger(bus_address):
    """A caller on its own connection that does not own vestrel.Vestrel."""
    return Caller(bus_address)


def _plain(value):
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64,
                          dbus.Int16, dbus.UInt16, dbus.Byte)):
        return int(value)
    if isinstance(value, dbus.String):
        return str(value)
    if isinstance(value, (dbus.Array, list)):
        return [_plain(v) for v in value]
    if isinstance(value, (dbus.Struct, tuple)):
        return tuple(_plain(v) for v in value)
    return value
