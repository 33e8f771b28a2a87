# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Where a process tree reached over IP, read from strace's record of its
socket calls: for the check that a program talks to the loopback
interface only.

A program runs under ``traced(argv, path)``; ``ip_contacts(path)`` then
reads the record. A datagram socket connected to an address sends
nothing by connecting: Chromium connects one to a public IPv6 address and
closes it unused, to learn whether IPv6 reaches out. So a datagram
socket's connect counts only once the socket sends; a stream socket's
counts at once, and so does anything to port 53 (a name server, even
one on the loopback interface, which forwards the query out).
"""

import ipaddress
import re

STRACE = "strace"
_CALLS = "socket,connect,sendto,sendmsg,sendmmsg"
# "PID call(args" up to the end of the line, finished or not; and the
# rest of a call that another thread's line interrupted.
_LINE = re.compile(r"^(\d+)\s+(\w+)\((.*)$")
_RESUMED = re.compile(r"^(\d+)\s+<\.\.\. (\w+) resumed>(.*)$")
_RESULT = re.compile(r"\)\s+=\s+(-?\d+)")
_INET = re.compile(r'sin_port=htons\((\d+)\), sin_addr=inet_addr\("([^"]+)"\)')
_INET6 = re.compile(r'sin6_port=htons\((\d+)\).*?inet_pton\(AF_INET6, '
                    r'"([^"]+)"')
_NAME_SERVER_PORT = 53


def traced(argv, path):
    """``argv`` run under strace, which follows every process and thread
    it starts and records their socket calls in ``path``."""
    return [STRACE, "-f", "-qq", "-o", path, "-e", f"trace={_CALLS}"] + argv


def _address(arguments):
    """``(address, port)`` named in a call's arguments, or None."""
    for pattern in (_INET, _INET6):
        found = pattern.search(arguments)
        if found:
            return found.group(2), int(found.group(1))
    return None


def _loopback(address):
    ip = ipaddress.ip_address(address)
    mapped = getattr(ip, "ipv4_mapped", None)
    return (mapped or ip).is_loopback


def _calls(path):
    """``(thread, call, arguments, result)`` of each call in the record,
    a call cut by another thread's line joined with its rest."""
    pending = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            resumed = _RESUMED.match(line)
            if resumed:
                thread, call, rest = resumed.groups()
                start = pending.pop((thread, call), "")
                text = start + rest
            else:
                begun = _LINE.match(line)
                if not begun:
                    continue
                thread, call, text = begun.groups()
                if text.endswith("<unfinished ...>"):
                    pending[(thread, call)] = text[:-len("<unfinished ...>")]
                    continue
            result = _RESULT.search(text)
            yield thread, call, text, int(result.group(1)) if result else None


def ip_contacts(path):
    """``(loopback, outside)``: the sets of ``(address, port)`` that the
    traced processes connected a stream socket to or sent a datagram to,
    on the loopback interface and elsewhere (a name server's port counts
    as elsewhere wherever it is)."""
    datagram = set()
    unsent = {}
    loopback, outside = set(), set()

    def contacted(target):
        address, port = target
        inside = _loopback(address) and port != _NAME_SERVER_PORT
        (loopback if inside else outside).add(target)

    for thread, call, text, result in _calls(path):
        fd = text.split(",", 1)[0]
        if call == "socket":
            key = (thread, str(result))
            unsent.pop(key, None)
            if "SOCK_DGRAM" in text:
                datagram.add(key)
            else:
                datagram.discard(key)
            continue
        key = (thread, fd)
        target = _address(text)
        if call == "connect" and target:
            if key in datagram and target[1] != _NAME_SERVER_PORT:
                unsent[key] = target
            else:
                contacted(target)
        elif target:
            contacted(target)
        elif key in unsent:
            contacted(unsent.pop(key))
    return loopback, outside
