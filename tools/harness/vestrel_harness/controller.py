# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The daemon's own controller (org.fcitx.Fcitx.Controller1 of the dbus
addon): what it says about its input contexts, which the addon's interface
does not report (display, capability flags), and input-method switching.
"""

import re

import dbus

from .daemon import FCITX_NAME

_GROUP = re.compile(r"^Group \[(.*)\] has \d+ InputContext")
_UNGROUPED = "Input Context without group"
_CONTEXT = re.compile(r"^  IC \[([0-9a-f]{32})\] program:(.*) "
                      r"frontend:(\S*)(?: cap:([0-9a-f]+))? focus:([01])$")


def _call(bus_address, method, *args):
    connection = dbus.bus.BusConnection(bus_address)
    try:
        return connection.get_object(FCITX_NAME, "/controller",
                                     introspect=False).get_dbus_method(
            method, "org.fcitx.Fcitx.Controller1")(*args, timeout=5.0)
    finally:
        connection.close()


def switch_input_method(bus_address, name):
    """Makes ``name`` (e.g. "keyboard-ru") the focused context's input
    method, as the user's hotkey or the tray menu does."""
    _call(bus_address, "SetCurrentIM", dbus.String(name))


def input_contexts(bus_address):
    """Every input context of the daemon, as a list of dicts with the keys
    "uuid" (hex), "display" (its focus group's display, "" without a
    group), "program", "frontend", "flags" (int, None when the daemon does
    not list them: it lists them only for grouped contexts) and "focus"."""
    found, display = [], ""
    for line in str(_call(bus_address, "DebugInfo")).splitlines():
        group = _GROUP.match(line)
        if group or line == _UNGROUPED:
            display = group.group(1) if group else ""
            continue
        context = _CONTEXT.match(line)
        if context:
            uuid, program, frontend, flags, focus = context.groups()
            found.append({"uuid": uuid, "display": display,
                          "program": program, "frontend": frontend,
                          "flags": int(flags, 16) if flags else None,
                          "focus": focus == "1"})
    return found


def focused_context(bus_address):
    """The one focused input context, or None."""
    focused = [c for c in input_contexts(bus_address) if c["focus"]]
    return focused[0] if len(focused) == 1 else None
