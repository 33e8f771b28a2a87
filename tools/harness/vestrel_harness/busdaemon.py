# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A private session bus (or system bus, for GNOME Shell): its own
dbus-daemon on a socket in a test dir."""

import os

from .processes import Child, read_line_from

# No <servicedir>: the system's service files would auto-start a real fcitx5.
# Without receive_sender every reply is dropped. The limits are those of a
# real session bus (/usr/share/dbus-1/session.conf): without them the bus
# cuts off a sender of more than 32 MiB before the daemon sees the message.
_CONFIG = """<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>{kind}</type>
  <listen>unix:dir={socket_dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_incoming_unix_fds">250000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_outgoing_unix_fds">250000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <limit name="service_start_timeout">120000</limit>
  <limit name="auth_timeout">240000</limit>
  <limit name="pending_fd_timeout">150000</limit>
  <limit name="max_completed_connections">100000</limit>
  <limit name="max_incomplete_connections">10000</limit>
  <limit name="max_connections_per_user">100000</limit>
  <limit name="max_pending_service_starts">10000</limit>
  <limit name="max_names_per_connection">50000</limit>
  <limit name="max_match_rules_per_connection">50000</limit>
  <limit name="max_replies_per_connection">50000</limit>
</busconfig>
"""


def start_bus(workdir, env, kind="session", timeout=10.0):
    """Starts a dbus-daemon of ``kind`` ("session" or "system") whose
    socket and config live under ``workdir``.

    Returns ``(child, address)``.
    """
    name = "bus" if kind == "session" else f"{kind}-bus"
    socket_dir = os.path.join(workdir, name)
    os.makedirs(socket_dir, exist_ok=True)
    config = os.path.join(workdir, name + ".conf")
    with open(config, "w") as f:
        f.write(_CONFIG.format(kind=kind, socket_dir=socket_dir))
    read_end, write_end = os.pipe()
    try:
        child = Child(["dbus-daemon", "--nofork", "--config-file=" + config,
                       "--print-address=%d" % write_end],
                      env=env, log_path=os.path.join(workdir, name + ".log"),
                      pass_fds=(write_end,))
    finally:
        os.close(write_end)
    try:
        address = read_line_from(read_end, timeout, "bus address")
    except BaseException:
        child.stop()
        raise
    return child, address
