# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Waiting for a compositor's Wayland socket."""

import os
import socket
import time

from .processes import CannotRun, log_tail


def wait_for_socket(name, child, runtime, log_path, timeout):
    """The path of the Wayland socket that compositor ``name`` (the
    ``Child`` ``child``, logging to ``log_path``) makes in ``runtime``,
    once it accepts connections. A compositor that ends before that cannot
    run here: ``CannotRun`` says why."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not child.running():
            raise CannotRun(f"{name} ended at its start with status "
                            f"{child.process.returncode}: "
                            f"{log_tail(log_path)}")
        for entry in sorted(os.listdir(runtime)):
            path = os.path.join(runtime, entry)
            if entry.startswith("wayland-") and \
                    not entry.endswith(".lock") and _accepts(path):
                return path
        time.sleep(0.01)
    raise TimeoutError(f"no {name} socket within {timeout} s")


def _accepts(path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
        except OSError:
            return False
    return True
