# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Where a process tree reached over IP, read from strace's record of its
socket calls: for the check that a program talks to the loopback
interface only.

A program runs under ``traced(argv, path)``; ``ip_contacts(path)`` then
reads the record, in which strace names each socket's protocol and ends
(``-yy``). Connecting a datagram socket sends nothing: Chromium connects
one to a public IPv6 address and closes it unused, to learn whether IPv6
reaches out. So a datagram counts where it is sent, a stream connection
where it is made, and anything to port 53 (a name server, even one on the
loopback interface, which forwards the query out) counts as outside.
"""

import ipaddress
import re

STRACE = "strace"
_SENDS = ("sendto", "sendmsg", "sendmmsg")
# "PID call(args" up to the end of the line, finished or not; and the
# rest of a call that another thread's line interrupted.
_LINE = re.compile(r"^(\d+)\s+(\w+)\((.*)$")
_RESUMED = re.compile(r"^(\d+)\s+<\.\.\. (\w+) resumed>(.*)$")
_UNFINISHED = "<unfinished ...>"
# The socket as strace shows it: "18<UDPv6:[[::1]:5->[::1]:9]>".
_SOCKET = re.compile(r"^\d+<(\w+):\[(.*?)\]>")
_PEER = re.compile(r"->\[?([0-9A-Fa-f:.]+?)\]?:(\d+)$")
_INET = re.compile(r'sin_port=htons\((\d+)\), sin_addr=inet_addr\("([^"]+)"\)')
_INET6 = re.compile(r'sin6_port=htons\((\d+)\).*?inet_pton\(AF_INET6, '
                    r'"([^"]+)"')
_NAME_SERVER_PORT = 53


def traced(argv, path):
    """``argv`` run under strace, which follows every process and thread
    it starts and records their socket calls in ``path``."""
    return [STRACE, "-f", "-qq", "-yy", "-o", path, "-e",
            "trace=connect," + ",".join(_SENDS)] + argv


def _calls(path):
    """``(call, arguments)`` of each call in the record, a call cut by
    another thread's line joined with its rest."""
    pending = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            resumed = _RESUMED.match(line)
            if resumed:
                thread, call, rest = resumed.groups()
                yield call, pending.pop((thread, call), "") + rest
                continue
            begun = _LINE.match(line)
            if not begun:
                continue
            thread, call, text = begun.groups()
            if text.endswith(_UNFINISHED):
                pending[(thread, call)] = text[:-len(_UNFINISHED)]
            else:
                yield call, text


def _named(arguments):
    """``(address, port)`` of the socket address in a call's arguments,
    or None."""
    for pattern in (_INET, _INET6):
        found = pattern.search(arguments)
        if found:
            return found.group(2), int(found.group(1))
    return None


def _target(call, arguments):
    """Where a call reaches, as ``(address, port)``, or None: a stream's
    connect, a datagram's destination (named in the call, or the peer a
    connect gave the socket), a name server's port in either."""
    kind = _SOCKET.match(arguments)
    if not kind:
        return None
    protocol, ends = kind.groups()
    named = _named(arguments)
    if call == "connect":
        if protocol.startswith("UDP") and \
                (named is None or named[1] != _NAME_SERVER_PORT):
            return None
        return named
    if named:
        return named
    peer = _PEER.search(ends)
    return (peer.group(1), int(peer.group(2))) if peer else None


def _loopback(address):
    ip = ipaddress.ip_address(address)
    mapped = getattr(ip, "ipv4_mapped", None)
    return (mapped or ip).is_loopback


def ip_contacts(path):
    """``(loopback, outside)``: the sets of ``(address, port)`` that the
    traced processes connected a stream socket to or sent a datagram to,
    on the loopback interface and elsewhere (a name server's port counts
    as elsewhere wherever it is)."""
    loopback, outside = set(), set()
    for call, arguments in _calls(path):
        target = _target(call, arguments)
        if target is None:
            continue
        address, port = target
        inside = _loopback(address) and port != _NAME_SERVER_PORT
        (loopback if inside else outside).add(target)
    return loopback, outside
