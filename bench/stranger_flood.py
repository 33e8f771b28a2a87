#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""How long a flood of calls from a stranger holds up the daemon.

A private session runs the real daemon with the addon of VESTREL_BUILD_DIR
(default: build). A pinger process sends org.freedesktop.DBus.Peer.Ping to
the daemon one after another, while a stranger pipelines N calls of
Context (all refused) and waits for the last answer; once with nobody
owning vestrel.Vestrel and once with a companion owning it. Prints, per
case, the time the flood took, the median Ping before the flood (the
floor) and the longest Ping during it, with its ratio to the floor.
Asserts nothing.

    VESTREL_BUILD_DIR=build /usr/bin/python3 bench/stranger_flood.py [--calls 10000]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(_ROOT, "tools", "harness"))

import dbus  # noqa: E402
import dbus.lowlevel  # noqa: E402

from vestrel_harness import Companion, Session, become_subreaper  # noqa: E402
from vestrel_harness.daemon import (FCITX_NAME, INPUT_INTERFACE,  # noqa: E402
                                    INPUT_PATH)

# Pings until told to stop on stdin, then prints (start, seconds) pairs.
PINGER = r"""
import json, select, sys, time
import dbus
bus = dbus.bus.BusConnection(sys.argv[1])
pings = []
print("ready", flush=True)
while not select.select([sys.stdin], [], [], 0)[0]:
    start = time.monotonic()
    bus.call_blocking(sys.argv[2], "/", "org.freedesktop.DBus.Peer", "Ping",
                      "", ())
    pings.append((start, time.monotonic() - start))
print(json.dumps(pings), flush=True)
"""


def flood(address, calls):
    """Pipelines `calls` refused calls; returns (start, end) of the flood."""
    stranger = dbus.bus.BusConnection(address)
    try:
        start = time.monotonic()
        for _ in range(calls):
            message = dbus.lowlevel.MethodCallMessage(
                FCITX_NAME, INPUT_PATH, INPUT_INTERFACE, "Context")
            stranger.send_message(message)
        stranger.flush()
        # Answered after every call before it.
        try:
            stranger.call_blocking(FCITX_NAME, INPUT_PATH, INPUT_INTERFACE,
                                   "Context", "", (), timeout=120)
        except dbus.DBusException:
            pass
        return start, time.monotonic()
    finally:
        stranger.close()


def measure(session, calls):
    pinger = subprocess.Popen(
        ["/usr/bin/python3", "-c", PINGER, session.bus_address, FCITX_NAME],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        pinger.stdout.readline()
        time.sleep(0.5)
        start, end = flood(session.bus_address, calls)
        time.sleep(0.2)
        pinger.stdin.write("stop\n")
        pinger.stdin.flush()
        pings = json.loads(pinger.stdout.readline())
    finally:
        pinger.wait(timeout=10)
    before = [s for t, s in pings if t + s < start]
    during = [s for t, s in pings if t < end and t + s > start]
    return (end - start, statistics.median(before), statistics.median(during),
            max(during))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--calls", type=int, default=10000)
    parser.add_argument("--reps", type=int, default=3)
    args = parser.parse_args()
    become_subreaper()
    print(f"{args.calls} stranger calls, {args.reps} runs each; ms")
    print(f"{'case':<10} {'flood':>8} {'ping floor':>11} {'ping median':>12} "
          f"{'ping max':>9} {'max/floor':>10}")
    for case in ("no owner", "owner"):
        for _ in range(args.reps):
            with Session() as session:
                companion = (Companion(session.bus_address)
                             if case == "owner" else None)
                took, floor, median, worst = measure(session, args.calls)
                if companion:
                    companion.close()
            print(f"{case:<10} {took * 1e3:8.0f} {floor * 1e3:11.3f} "
                  f"{median * 1e3:12.1f} {worst * 1e3:9.1f} "
                  f"{worst / floor:10.0f}")


if __name__ == "__main__":
    main()
