# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""What the daemon sends a toolkit's fcitx module for its own input panel.

The daemon sends UpdateClientSideUI only to the creator of the input
context, a real GTK or Qt application here; a monitor connection on the
private bus sees those signals as they go by.
"""

import dbus

from .waiting import MAIN_LOOP

_MATCH = ("type='signal',interface='org.fcitx.Fcitx.InputContext1',"
          "member='UpdateClientSideUI'")


class PanelMonitor:
    """Collects every UpdateClientSideUI on the bus.

    Attributes:
        panels: one dict per signal, in order, with the keys "path" (the
            input context's object path), "preedit", "aux_up", "aux_down"
            (plain strings) and "candidates" (a list of (label, text)).
    """

    def __init__(self, bus_address):
        self.panels = []
        self.connection = dbus.bus.BusConnection(bus_address,
                                                 mainloop=MAIN_LOOP)
        self.connection.add_message_filter(self._on_message)
        # A monitor only listens from now on: it may not send anything more.
        self.connection.call_blocking(
            "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor", "asu",
            ([_MATCH], dbus.UInt32(0)), timeout=5.0)

    def close(self):
        self.connection.close()

    def last(self):
        return self.panels[-1] if self.panels else None

    def _on_message(self, connection, message):
        if message.get_member() != "UpdateClientSideUI":
            return
        preedit, _cursor, aux_up, aux_down, candidates = \
            message.get_args_list()[:5]
        self.panels.append({
            "path": str(message.get_path()),
            "preedit": _plain(preedit),
            "aux_up": _plain(aux_up),
            "aux_down": _plain(aux_down),
            "candidates": [(str(label), str(text))
                           for label, text in candidates],
        })


def _plain(formatted):
    return "".join(str(piece[0]) for piece in formatted)
