#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Time from Commit to the text in the application, on every route.

For each route (sway native GTK, sway D-Bus GTK, sway D-Bus Qt, weston
native weston-editor, and X11 D-Bus GTK for reference) and each build of
the addon (with the Wayland flush, and the "noflush" build without it),
a private session makes N one-piece commits, each a text of its own, and
notes when each reaches the application: for GTK and Qt when their report
of the insertion arrives, for weston-editor when it dispatches
commit_string (its protocol log's own time stamp). A commit that has not
arrived after the cap counts as lost. Prints a table; asserts nothing.

Run with Debian's interpreter, after building both variants:

    cmake --build build && cmake --build build --target vestrel-noflush
    /usr/bin/python3 bench/wayland_delivery.py [--build build] [--reps 30]
"""

import argparse
import os
import statistics
import sys
import time

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(_ROOT, "tools", "harness"))

from gi.repository import GLib  # noqa: E402

from vestrel_harness import (Companion, Session,  # noqa: E402
                             become_subreaper, build_addon_dirs)
from vestrel_harness.fieldapps import (TimedGtkFieldApp,  # noqa: E402
                                       gtk_on_wayland, qt_on_wayland)
from vestrel_harness.wayland_session import WaylandSession  # noqa: E402
from vestrel_harness.weston_editor import WestonEditor  # noqa: E402

GAP_S = 0.05


class FieldRoute:
    """A GTK or Qt field application, its first field focused."""

    def __init__(self, app):
        self.app = app
        app.wait_ready()
        app.focus(1)

    def arrivals(self):
        return self.app.timed_inserts(1)

    def close(self):
        self.app.quit()


class EditorRoute:
    def __init__(self, session):
        self.app = WestonEditor(session)
        self.app.wait_mapped()
        self.app.activate()

    def arrivals(self):
        return self.app.received

    def close(self):
        self.app.quit()


# name: (session factory, route factory)
ROUTES = {
    "sway native GTK": (lambda **o: WaylandSession("sway", **o),
                        lambda s: FieldRoute(gtk_on_wayland(s, "native"))),
    "sway D-Bus GTK": (lambda **o: WaylandSession("sway", **o),
                       lambda s: FieldRoute(gtk_on_wayland(s, "dbus"))),
    "sway D-Bus Qt": (lambda **o: WaylandSession("sway", **o),
                      lambda s: FieldRoute(qt_on_wayland(s))),
    "weston native editor": (lambda **o: WaylandSession("weston", **o),
                             EditorRoute),
    "X11 D-Bus GTK": (lambda **o: Session(x11=True, **o),
                      lambda s: FieldRoute(TimedGtkFieldApp(s))),
}


def wait_for(condition, timeout):
    """Runs GLib's default context, blocking between events, until
    ``condition()`` holds (True) or ``timeout`` seconds pass (False): the
    reports are time-stamped as soon as they can be read."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    fired = []

    def expire():
        fired.append(True)
        return False
    timer = GLib.timeout_add(max(1, int(timeout * 1000)), expire)
    try:
        while not condition():
            if time.monotonic() >= deadline:
                return False
            context.iteration(True)
        return True
    finally:
        if not fired:
            GLib.source_remove(timer)


def measure(name, addon_dir, reps, cap):
    """Latencies in seconds of the commits that arrived within ``cap``."""
    make_session, make_route = ROUTES[name]
    with make_session(addon_dir=addon_dir, data_dir=addon_dir,
                      log_rules="vestrel=4", show_im_info=False) as session:
        owner = Companion(session.bus_address)
        route = make_route(session)
        try:
            number = owner.context()[0]
            latencies = []
            for index in range(reps):
                text = f"{index:03d} Привет 漢字 👍🏿 "
                sent = time.monotonic()
                if owner.commit(number, text)[0] != 0:
                    raise RuntimeError(f"{name}: commit {index} refused")

                def arrival():
                    return next((when for when, got in route.arrivals()
                                 if got == text), None)
                if wait_for(lambda: arrival() is not None, cap):
                    latencies.append(arrival() - sent)
                wait_for(lambda: False, GAP_S)
            return latencies
        finally:
            route.close()
            owner.close()


def row(name, build, latencies, reps):
    if not latencies:
        figures = ["-"] * 3
    else:
        ordered = sorted(latencies)
        p90 = ordered[max(0, -(-len(ordered) * 9 // 10) - 1)]
        figures = [f"{1000 * v:.2f}" for v in
                   (statistics.median(ordered), p90, ordered[-1])]
    return [name, build, f"{len(latencies)}/{reps}"] + figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.environ.get(
        "VESTREL_BUILD_DIR", os.path.join(_ROOT, "build")))
    parser.add_argument("--reps", type=int, default=30)
    parser.add_argument("--cap", type=float, default=3.0,
                        help="seconds after which a commit counts as lost")
    parser.add_argument("--routes", nargs="+", choices=list(ROUTES),
                        default=list(ROUTES), metavar="ROUTE")
    args = parser.parse_args()
    become_subreaper()
    flush_dir = build_addon_dirs(args.build)[0]
    builds = {"flush": flush_dir,
              "noflush": os.path.join(flush_dir, "noflush")}
    if not os.path.exists(os.path.join(builds["noflush"], "libvestrel.so")):
        sys.exit(f"no noflush build in {builds['noflush']}: cmake --build "
                 f"{args.build} --target vestrel-noflush")
    header = ["route", "build", "arrived", "median ms", "p90 ms", "max ms"]
    rows = []
    for name in args.routes:
        for build, addon_dir in builds.items():
            rows.append(row(name, build,
                            measure(name, addon_dir, args.reps, args.cap),
                            args.reps))
            print(f"{name}, {build}: done", file=sys.stderr)
    widths = [max(len(r[i]) for r in [header] + rows)
              for i in range(len(header))]
    print(f"one-piece commits, {args.reps} per row, cap {args.cap:g} s")
    for line in [header] + rows:
        print("  ".join(cell.ljust(width) if i < 2 else cell.rjust(width)
                        for i, (cell, width) in
                        enumerate(zip(line, widths))))


if __name__ == "__main__":
    main()
