#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Wall time of typer scripts with keys, run as a real tool runs them.

Into a GTK 3 login form and Firefox ESR's, under Xvfb, vestrelctl under
xdotool's name types a password typer's four runs (user, Tab, pass,
Return) and a revising dictation's three (a text, two BackSpaces, the
rest), each run started when the one before has ended; the time is that
of the whole sequence, from the first start to the last end. Each build
given (`--build`, and `--before`, e.g. one of an earlier commit) runs
with its own addon and links, side by side with the floor: the real
xdotool typing the same scripts (it types key by key at its default
12 ms, and in Firefox may drop a letter, which does not change its
time). Whether the field then shows the intended text is counted too.
Prints a table; asserts nothing.

    /usr/bin/python3 bench/typers_keys.py [--build build] [--before DIR]
        [--reps 10] [--apps gtk3 firefox]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(_ROOT, "tools", "harness"))

from vestrel_harness import (GtkFieldApp, Session,  # noqa: E402
                             become_subreaper, build_addon_dirs)
from vestrel_harness.firefox import FirefoxFieldApp  # noqa: E402

SCRIPTS = {
    "password typer": ([["type", "--", "user"], ["key", "Tab"],
                        ["type", "--", "pass"], ["key", "Return"]],
                       ["user", "pass"]),
    "revising dictation": ([["type", "hello wold"],
                            ["key", "BackSpace", "BackSpace"],
                            ["type", "rld"]], ["hello world", ""]),
}
APPS = {
    "gtk3": lambda session: GtkFieldApp(session, "xed", form=True),
    "firefox": FirefoxFieldApp,
}
# How long the field may take to show the text once the last run ended.
SHOWN_S = 3.0


def play(session, program, runs):
    """Runs the typer once per run, each after the one before; returns
    the seconds of the whole sequence."""
    env = session.app_env(PATH=os.path.dirname(program) + os.pathsep +
                          os.environ["PATH"])
    start = time.monotonic()
    for args in runs:
        subprocess.run([program, *args], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start


def shown(app, fields):
    try:
        app.wait_state(lambda s: s["fields"] == fields, SHOWN_S)
        return True
    except TimeoutError:
        return False


def measure(build, app_name, programs, reps):
    """{(script, program label): (seconds..., right count)} in one
    session of ``build``'s addon."""
    addon_dir, data_dir = build_addon_dirs(build)
    found = {}
    with Session(addon_dir=addon_dir, data_dir=data_dir, x11=True,
                 show_im_info=False) as session:
        app = APPS[app_name](session)
        try:
            app.wait_ready()
            for _ in range(reps):
                for script, (runs, fields) in SCRIPTS.items():
                    for label, program in programs.items():
                        app.clear()
                        seconds = play(session, program, runs)
                        times, right = found.get((script, label), ([], 0))
                        found[(script, label)] = (
                            times + [seconds],
                            right + shown(app, fields))
        finally:
            app.quit()
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.environ.get(
        "VESTREL_BUILD_DIR", os.path.join(_ROOT, "build")))
    parser.add_argument("--before", help="another build tree to compare")
    parser.add_argument("--reps", type=int, default=10)
    parser.add_argument("--apps", nargs="+", choices=list(APPS),
                        default=list(APPS))
    args = parser.parse_args()
    become_subreaper()
    builds = {"this build": args.build}
    if args.before:
        builds["before"] = args.before
    real = shutil.which("xdotool")
    rows = []
    for app_name in args.apps:
        for build_label, build in builds.items():
            programs = {build_label: os.path.join(
                build, "tools", "vestrelctl", "typers-build", "xdotool")}
            if real:
                programs["real xdotool (floor)"] = real
            found = measure(build, app_name, programs, args.reps)
            for script in SCRIPTS:
                floor = found.get((script, "real xdotool (floor)"))
                times, right = found[(script, build_label)]
                median = statistics.median(times)
                ratio = (f"{median / statistics.median(floor[0]):.2f}"
                         if floor else "-")
                floor_text = (f"{statistics.median(floor[0]) * 1000:.0f}"
                              if floor else "-")
                rows.append((app_name, script, build_label,
                             f"{median * 1000:.0f}",
                             f"{max(times) * 1000:.0f}", floor_text, ratio,
                             f"{right}/{len(times)}"))
    header = ("app", "script", "build", "median ms", "max ms",
              "floor median ms", "ratio to floor", "right text")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
