# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""What the daemon sends a toolkit's fcitx module: its own input panel,
and the keys it forwards.

The daemon sends these signals only to the creator of the input context,
a real GTK or Qt application here; a monitor connection on the private
bus sees them as they go by.
"""

import dbus

from .waiting import MAIN_LOOP

_INTERFACE = "org.fcitx.Fcitx.InputContext1"


class SignalMonitor:
    """Collects every signal ``member`` of the input contexts on the bus.

    Attributes:
        signals: ``(path, args)`` of each, in order: the input context's
            object path and the signal's arguments as dbus values.
    """

    def __init__(self, bus_address, member):
        self.member = member
        self.signals = []
        self.connection = dbus.bus.BusConnection(bus_address,
                                                 mainloop=MAIN_LOOP)
        self.connection.add_message_filter(self._on_message)
        # A monitor only listens from now on: it may not send anything more.
        match = f"type='signal',interface='{_INTERFACE}',member='{member}'"
        self.connection.call_blocking(
            "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor", "asu",
            ([match], dbus.UInt32(0)), timeout=5.0)

    def close(self):
        self.connection.close()

    def _on_message(self, connection, message):
        if message.get_member() == self.member:
            self.signals.append((str(message.get_path()),
                                 message.get_args_list()))


class PanelMonitor(SignalMonitor):
    """Collects every UpdateClientSideUI.

    Attributes:
        panels: one dict per signal, in order, with the keys "path" (the
            input context's object path), "preedit", "aux_up", "aux_down"
            (plain strings) and "candidates" (a list of (label, text)).
    """

    def __init__(self, bus_address):
        super().__init__(bus_address, "UpdateClientSideUI")

    @property
    def panels(self):
        return [_panel(path, args) for path, args in self.signals]

    def last(self):
        panels = self.panels
        return panels[-1] if panels else None


def _panel(path, args):
    preedit, _cursor, aux_up, aux_down, candidates = args[:5]
    return {
        "path": path,
        "preedit": _plain(preedit),
        "aux_up": _plain(aux_up),
        "aux_down": _plain(aux_down),
        "candidates": [(str(label), str(text)) for label, text in candidates],
    }


def _plain(formatted):
    return "".join(str(piece[0]) for piece in formatted)
