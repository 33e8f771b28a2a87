# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Reads an application's focused text field over AT-SPI, pressing no
keys: run by Debian's interpreter with AT_SPI_BUS_ADDRESS set, one line
in (a question's number and the application's PID), one JSON line out
({"question": N, "text": ...} or {"question": N, "error": ...}). Used
through ``a11y.TextReader``."""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# Depth of the widget tree searched for the focused field.
_DEPTH = 40


def _application(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def _focused_text(node, depth=0):
    """The focused editable object with a text interface under ``node``."""
    if node is None or depth > _DEPTH:
        return None
    states = node.get_state_set()
    if states.contains(Atspi.StateType.FOCUSED) and \
            states.contains(Atspi.StateType.EDITABLE) and \
            "Text" in node.get_interfaces():
        return node
    if states.contains(Atspi.StateType.DEFUNCT):
        return None
    for index in range(node.get_child_count()):
        found = _focused_text(node.get_child_at_index(index), depth + 1)
        if found is not None:
            return found
    return None


def _read(pid, cache):
    field = cache.get(pid)
    if field is None or not field.get_state_set().contains(
            Atspi.StateType.FOCUSED):
        field = _focused_text(_application(pid))
        cache[pid] = field
    if field is None:
        return {"error": "no focused text field"}
    return {"text": field.get_text(0, -1)}


def main():
    cache = {}
    for line in sys.stdin:
        question, pid = (int(word) for word in line.split())
        try:
            answer = _read(pid, cache)
        except Exception as error:  # an application gone or not answering
            cache.clear()
            answer = {"error": str(error)}
        print(json.dumps(dict(answer, question=question)), flush=True)


if __name__ == "__main__":
    main()
