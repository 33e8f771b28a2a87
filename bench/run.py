#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Runs every benchmark against a release build and writes BENCHMARKS.md.

Started by scripts/bench, which builds first. Each figure is printed next
to its floor, measured side by side in the same run: a Peer.Ping to the
daemon's connection for the queries, the floor addon for Commit, a
refused 1048577-byte request for the longest stall, the daemon without the
addon for key events, memcpy of the same buffer for the core, xdotool for
typing into a GTK 3 view. Asserts nothing.
"""

import argparse
import datetime
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(_ROOT, "tools", "harness"))

import dbus  # noqa: E402

from vestrel_harness import Session, become_subreaper  # noqa: E402
from vestrel_harness.daemon import (FCITX_NAME, FRONTEND_INTERFACE,  # noqa
                                    FRONTEND_PATH, SYSTEM_ADDON_DIR,
                                    DaemonLog)
from vestrel_harness.fieldapps import (TimedGtkFieldApp,  # noqa: E402
                                       gtk_on_wayland)
from vestrel_harness.wayland_session import WaylandSession  # noqa: E402
from vestrel_harness.processes import Child  # noqa: E402
from vestrel_harness.waiting import pump, wait_until  # noqa: E402

MIB = 1 << 20


class Report:
    """The sections of BENCHMARKS.md, filled as the measures run."""

    def __init__(self):
        self.sections = []

    def table(self, title, note, header, rows):
        lines = [f"## {title}", ""]
        if note:
            lines += [note, ""]
        lines.append("| " + " | ".join(header) + " |")
        lines.append("|" + "---|" * len(header))
        lines += ["| " + " | ".join(str(c) for c in row) + " |"
                  for row in rows]
        self.sections.append("\n".join(lines))
        print("\n".join(lines) + "\n", flush=True)

    def text(self, title, body):
        self.sections.append(f"## {title}\n\n{body}")
        print(f"## {title}\n\n{body}\n", flush=True)


def ratio(value, floor):
    return f"{value / floor:.2f}x" if floor else "n/a"


def us(value):
    return f"{value:.1f} µs" if value < 1000 else f"{value / 1000:.2f} ms"


def addon_dirs(build, workdir, addon_build):
    """One directory with the addon (of ``addon_build``) and the floor
    addon, as both addon and data directory."""
    path = os.path.join(workdir, "addons")
    os.makedirs(os.path.join(path, "addon"))
    for source in (os.path.join(addon_build, "src", "addon"),
                   os.path.join(build, "bench", "floor")):
        for name in os.listdir(source):
            if name.endswith(".so"):
                os.symlink(os.path.join(source, name),
                           os.path.join(path, name))
        for name in os.listdir(os.path.join(source, "addon")):
            os.symlink(os.path.join(source, "addon", name),
                       os.path.join(path, "addon", name))
    return path


def run_driver(build, session, *args):
    """Runs vestrel-bus-bench in the session; returns its JSON."""
    argv = [os.path.join(build, "bench", "bus", "vestrel-bus-bench"),
            *map(str, args)]
    out = subprocess.run(argv, env=session.app_env(), check=True,
                         stdout=subprocess.PIPE, timeout=600).stdout
    return json.loads(out)


def bench_session(build, workdir, addon_build, x11=False):
    path = addon_dirs(build, workdir, addon_build) if not os.path.exists(
        os.path.join(workdir, "addons")) else os.path.join(workdir, "addons")
    return Session(addon_dir=path, data_dir=path, x11=x11,
                   extra_addons=("vestrelfloor",), log_rules="vestrel=4")


SCRIPTS = ("ascii", "cyrillic", "cjk", "emoji")


def queries(report, build, session, reps):
    rows = []
    sizes = (("empty", 0, reps), ("20 k", 20000, reps),
             ("64 KiB", 65536, reps), ("200 k", 200000, reps // 2),
             ("1 MiB", MIB, reps // 4))
    for script in SCRIPTS:
        for label, points, n in sizes:
            # Beyond ASCII, the sizes where the scan of the text shows.
            if script != "ascii" and points not in (65536, MIB):
                continue
            figures = run_driver(build, session, "calls", points, n, script)
            ping = figures["Ping"]["median"]
            row = [script, label, us(ping)]
            for name in ("Context", "Around", "UndoCheck"):
                row.append(f"{us(figures[name]['median'])} "
                           f"({ratio(figures[name]['median'], ping)})")
            row.append(f"{figures['undoCheckAnsweredZero']} of {n}")
            rows.append(row)
    report.table(
        "Context, Around and UndoCheck against Ping",
        "Medians of interleaved calls from one connection that is both the "
        "owner and the field (words of one script, the cursor at the end "
        "of the text, so the whole text lies before it; a confirmed undo "
        "ticket for UndoCheck); the floor is a `Peer.Ping` to the daemon's "
        "connection in the same loop; sizes in bytes.",
        ["script", "field text", "Ping (floor)", "Context", "Around",
         "UndoCheck", "UndoCheck answered 0"], rows)


def commits(report, build, session, reps):
    rows = []
    for label, points, n in (("empty", 0, reps), ("20 k", 20000, reps),
                             ("64 KiB", 65536, reps),
                             ("200 k", 200000, reps // 2),
                             ("1 MiB", MIB, max(reps // 8, 20))):
        figures = run_driver(build, session, "commit", points, n)
        floor = figures["floor Commit"]["median"]
        commit = figures["Commit"]["median"]
        update = figures["update after Commit"]["median"]
        floor_update = figures["update after floor Commit"]["median"]
        rows.append([label, us(floor), us(commit), ratio(commit, floor),
                     us(floor_update), us(update),
                     ratio(update, floor_update)])
    report.table(
        "Commit of 100 characters against the floor addon",
        "Medians; the floor addon's one method commits the string into "
        "the focused context and returns. After each commit the field "
        "reports its text back; the following Ping waits for the daemon "
        "to handle that report (with vestrel: the undo ticket's check).",
        ["field text", "floor Commit", "Commit", "ratio",
         "report + Ping after floor", "report + Ping after Commit",
         "ratio"], rows)


def first_commits(report, build, session, reps):
    rows = []
    for script in ("ascii", "cyrillic"):
        for label, points in (("64 KiB", 65536), ("1 MiB", MIB)):
            figures = run_driver(build, session, "first", points, reps,
                                 script)
            floor = figures["floor Commit"]["median"]
            commit = figures["first Commit"]["median"]
            rows.append([script, label, us(floor), us(commit),
                         ratio(commit, floor)])
    report.table(
        "The first Commit after the field's text changed",
        f"Commit of 100 characters right after the field reported a text "
        f"changed at its start (so nothing kept from the last Commit "
        f"holds), against the floor addon's Commit after the same change; "
        f"medians of {reps} of each, in turns.",
        ["script", "field text", "floor Commit", "Commit", "ratio"], rows)


def pipelined(report, build, session):
    rows = []
    for label, points, commits in (("64 KiB", 65536, 2000),
                                   ("1 MiB", MIB, 300)):
        for reports in (1, 0):
            figures = run_driver(build, session, "pipeline", points, commits,
                                 reports)
            # The driver gives commits per second in the median's field.
            floor = figures["floor"]["median"]
            rate = figures["Commit"]["median"]
            floor_cpu = figures["floor CPU"]["median"]
            cpu = figures["Commit CPU"]["median"]
            rows.append([label, "yes" if reports else "no",
                         commits, f"{floor:.0f}/s", f"{rate:.0f}/s",
                         ratio(rate, floor), us(floor_cpu), us(cpu),
                         ratio(cpu, floor_cpu)])
    report.table(
        "Pipelined one-piece Commits, 32 in flight",
        "Commits of 100 characters per second, 32 calls in flight from one "
        "connection, against the floor addon's; five rounds of each in "
        "turns, medians. A field that reports its text back after each "
        "commit, and one that does not (every Commit then finds the "
        "field's text as the last one did). The rate swings with the "
        "machine's other work; the daemon's CPU time a commit (its event "
        "loop thread, from /proc) does not.",
        ["field text", "reports back", "commits a round", "floor", "Commit",
         "rate ratio (higher is better)", "daemon CPU a floor commit",
         "a Commit", "CPU ratio"], rows)


def stalls(report, build, session, reps):
    # The requests in turns, one of each a round, so that the machine's
    # other work weighs on all of them alike.
    modes = ("refused", "floor", "one", "paced")
    longest = {mode: [] for mode in modes}
    for _ in range(reps):
        for mode in modes:
            figures = run_driver(build, session, "stall", mode, 1)
            longest[mode].append(figures["longest Ping"]["median"])
    results = {mode: {"median": statistics.median(values),
                      "max": max(values)}
               for mode, values in longest.items()}
    floor = results["refused"]["median"]
    rows = [["refused 1048577 bytes (floor)", us(floor),
             us(results["refused"]["max"]), "1.00x"]]
    for mode, label in (("floor", "1 MiB through the floor addon (what "
                                  "committing it costs the framework)"),
                        ("one", "1 MiB one-piece Commit"),
                        ("paced", "1 MiB paced Commit (chunk 175, 10 ms)")):
        rows.append([label, us(results[mode]["median"]),
                     us(results[mode]["max"]),
                     ratio(results[mode]["median"], floor)])
    report.table(
        "Longest time the daemon does not answer, 1 MiB",
        f"A second connection pings the daemon back to back; the figure is "
        f"the longest round trip from the Commit until 0.5 s after its "
        f"reply (the field's 1 MiB report and, paced, the first chunks "
        f"included); median and max over {reps} rounds, each request once "
        f"a round.",
        ["request", "median of longest Ping", "max", "ratio"], rows)


def busy_load():
    """One busy process per core."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"])
            for _ in range(os.cpu_count() or 1)]


def pacing(report, build, session):
    rows = []
    for label in ("idle", "every core loaded"):
        load = busy_load() if label != "idle" else []
        seen = len(session.log.messages("Commit:"))
        try:
            figures = run_driver(build, session, "pace", 200, 10)
        finally:
            for process in load:
                process.kill()
                process.wait()
        late = figures["lateness"]
        line = session.log.wait_next("Commit:", seen)
        found = re.search(r"наибольшее опоздание (-?\d+) мкс", line)
        own = int(found.group(1)) if found else float("nan")
        total = figures["totalMs"]
        plan = figures["planMs"]
        rows.append([label, figures["arrived"], us(late["median"]),
                     us(late["p99"]), us(late["max"]), us(own),
                     f"{total:.0f} ms", f"{plan} ms",
                     f"{(total / plan - 1) * 100:+.1f}%"])
    report.table(
        "Pacing: 200 chunks at 10 ms",
        "Lateness of each chunk at the field: its gap to the previous "
        "chunk's arrival minus 10 ms; the job's own largest lateness from "
        "its log line; the job's total time from the call to the last "
        "chunk's arrival against its plan of 199 pauses (the timer, armed "
        "after each chunk with 1 ms accuracy, fires up to a millisecond "
        "late each time, which adds up). The load is one busy process per "
        "core, started and ended by the benchmark.",
        ["load", "chunks arrived", "lateness p50", "p99", "max",
         "job's own largest lateness", "total", "plan", "over the plan"],
        rows)


class PlainSession(Session):
    """A session set up like the others whose daemon runs without the
    addon (the floor addon alone): the floor of key events."""

    def _start_daemon(self, env, addons):
        env = dict(env, FCITX_ADDON_DIRS=f"{self.addon_dir}:{SYSTEM_ADDON_DIR}",
                   FCITX_DATA_DIRS=self.data_dir)
        log_path = os.path.join(self.workdir, "fcitx5.log")
        # Read by stop(), which tells of a daemon that did not end cleanly.
        self.log = DaemonLog(log_path)
        self._daemon = Child(
            ["fcitx5", "--disable=all",
             "--enable=keyboard,dbus,dbusfrontend,vestrelfloor"],
            env=env, log_path=log_path)
        self._children.append(self._daemon)
        address = env["DBUS_SESSION_BUS_ADDRESS"]

        def ready():
            connection = dbus.bus.BusConnection(address)
            try:
                xml = connection.get_object(
                    FCITX_NAME, FRONTEND_PATH, introspect=False).Introspect(
                    dbus_interface="org.freedesktop.DBus.Introspectable")
                return f'"{FRONTEND_INTERFACE}"' in xml
            except dbus.DBusException:
                return False
            finally:
                connection.close()
        wait_until(ready, 10.0, "fcitx5 without the addon")


def key_events(report, build, session, reps):
    with PlainSession(addon_dir=session.addon_dir,
                      data_dir=session.data_dir) as plain:
        # Both daemons on one core, so that other work on the machine
        # weighs on them alike.
        core = max(os.sched_getaffinity(0))
        everywhere = os.sched_getaffinity(session.daemon_pid)
        for pid in (session.daemon_pid, plain.daemon_pid):
            os.sched_setaffinity(pid, {core})
        try:
            runs = [run_driver(build, session, "keys", plain.bus_address, reps)
                    for _ in range(3)]
        finally:
            os.sched_setaffinity(session.daemon_pid, everywhere)
    rows = []
    for n, figures in enumerate(runs, 1):
        a = figures["with the addon"]["median"]
        b = figures["without the addon"]["median"]
        rows.append([n, us(b), us(a), ratio(a, b)])
    report.table(
        "A key event through the D-Bus frontend",
        f"ProcessKeyEvent press and release of `a` (not handled by the "
        f"keyboard engine), medians of {reps} pairs taken in turns from one "
        f"process on a daemon with the addon and on one without it, set up "
        f"alike and both kept on one core; three runs, to show the noise.",
        ["run", "without the addon (floor)", "with the addon", "ratio"], rows)


TYPING_TEXTS = {
    "ASCII": ("The quick brown fox jumps over the lazy dog. " * 5)[:200],
    "Cyrillic": ("Съешь же ещё этих мягких французских булок. " * 5)[:200],
}


def type_into(app, session, argv, expected, quiet=1.0, limit=60.0):
    """Runs a typing tool into the app's focused first field; returns the
    time from the start to the field's last change, and how many of the
    expected characters arrived correct and in order. The field counts as
    done once it has not changed for ``quiet`` seconds."""
    before = app.text(1)
    seen = len(app.messages)
    start = time.monotonic()
    tool = subprocess.Popen(argv, env=session.app_env(),
                            stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    deadline = start + limit
    last = start
    while time.monotonic() < deadline:
        pump(0.05)
        changes = [when for when, message in
                   zip(app.arrivals[seen:], app.messages[seen:])
                   if message["event"] in ("insert", "delete")]
        if changes:
            last = changes[-1]
        if tool.poll() is not None and time.monotonic() - max(
                last, start) >= quiet:
            break
    if tool.poll() is None:
        tool.kill()
    tool.wait()
    typed = app.text(1)
    typed = typed[len(before):] if typed.startswith(before) else typed
    correct = 0
    for got, want in zip(typed, expected):
        if got != want:
            break
        correct += 1
    return last - start, correct


def typing_rows(app, session, tools):
    """Each tool's figures for each text, into the app's first field; the
    app is ended after."""
    rows = []
    try:
        app.wait_ready()
        app.focus(1)
        for script, text in TYPING_TEXTS.items():
            for name, argv in tools:
                took, correct = type_into(app, session, argv + [text], text)
                rows.append([script, name, f"{took * 1000:.1f} ms",
                             f"{correct} of {len(text)}"])
    finally:
        app.quit()
    return rows


def gtk_typing(report, build, workdir, addon_build):
    vestrelctl = os.path.join(build, "tools", "vestrelctl", "vestrelctl")
    with bench_session(build, workdir, addon_build, x11=True) as session:
        rows = typing_rows(TimedGtkFieldApp(session, "xed"), session, (
            ("vestrelctl commit", [vestrelctl, "commit"]),
            ("vestrelctl type", [vestrelctl, "type"]),
            ("xdotool type (12 ms delay)", ["xdotool", "type"]),
            ("xdotool type --delay 0", ["xdotool", "type", "--delay", "0"])))
    report.table(
        "200 characters into a GTK 3 view under Xvfb",
        "From starting the tool to the view's last change (the field "
        "counts as done after 1 s without one; vestrelctl includes its own "
        "start and owner handshake), and how many characters arrived "
        "correct and in order. The floor is the keystroke typer.",
        ["text", "tool", "time to the last change", "correct, in order"],
        rows)


def sway_typing(report, build, workdir, addon_build):
    vestrelctl = os.path.join(build, "tools", "vestrelctl", "vestrelctl")
    path = os.path.join(workdir, "addons")
    with WaylandSession("sway", addon_dir=path, data_dir=path,
                        log_rules="vestrel=4",
                        show_im_info=False) as session:
        rows = typing_rows(gtk_on_wayland(session, "native"), session, (
            ("vestrelctl type", [vestrelctl, "type"]),
            ("wtype", ["wtype"])))
    report.table(
        "200 characters into a GTK 3 field on sway (native route)",
        "As above, on sway's native route; the floor is wtype, a virtual "
        "keyboard.",
        ["text", "tool", "time to the last change", "correct, in order"],
        rows)


def core(report, build):
    out = subprocess.run(
        [os.path.join(build, "bench", "core", "vestrel-core-bench"),
         "--benchmark_filter=1MiB", "--benchmark_format=json"],
        check=True, stdout=subprocess.PIPE).stdout
    results = json.loads(out)["benchmarks"]
    speed = {}
    for entry in results:
        name = entry["name"].replace("/", "")
        speed[name] = entry.get("bytes_per_second", 0) / 1e9
    rows = []
    for script in ("Ascii", "Cyrillic", "Cjk", "Emoji"):
        for what in ("DecodeUtf8", "ChunkEnds", "MarkOf", "AroundOf",
                     "PosOf"):
            value = speed.get(f"BM_{what}1MiB{script}")
            if value is None:
                continue
            points = what in ("ChunkEnds", "MarkOf")
            floor = speed.get(f"BM_Memcpy{'Points' if points else ''}"
                              f"1MiB{script}", 0)
            rows.append([script, what, f"{value:.2f} GB/s",
                         f"{floor:.1f} GB/s", f"{value / floor:.3f}"])
    report.table(
        "Core on 1 MiB of text",
        "Google Benchmark, bytes of input per second (for chunkEnds and "
        "markOf the decoded code point buffer, four bytes a code point; "
        "for the others the UTF-8 text); the floor is memcpy of the same "
        "buffer.", ["text", "function", "speed", "memcpy", "ratio"], rows)
    rows = []
    for script in ("Ascii", "Cyrillic", "Cjk", "Emoji"):
        for label, prefix in (("hot", ""), ("cold", "Cold")):
            value = speed.get(f"BM_{prefix}DecodeUtf81MiB{script}")
            floor = speed.get(f"BM_{prefix}PlainDecode1MiB{script}")
            if value is None or not floor:
                continue
            rows.append([script, label, f"{value:.2f} GB/s",
                         f"{floor:.2f} GB/s", f"{value / floor:.2f}x"])
    report.table(
        "decodeUtf8 against a plain loop, 1 MiB",
        "Google Benchmark, bytes of input per second; the floor is a plain "
        "loop that appends each code point the reader gives to a string "
        "reserved at the input's size. Cold: every output in memory fresh "
        "from the system, as on a first call.",
        ["text", "call", "decodeUtf8", "plain loop", "ratio (higher is "
         "better)"], rows)
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}
    own = [e for e in results
           if "Ticket" in e["name"] or "Commit1MiB" in e["name"]
           or "UndoCheck1MiB" in e["name"]]
    if own:
        report.table(
            "The addon's own time on 1 MiB, in process",
            "Google Benchmark, real time: one surrounding-text update of a "
            "1 MiB field (the inserter's check of its ticket, on a view of "
            "the text; by marks alone where the bytes cannot decide), "
            "the inserter's one-piece Commit with its undo ticket: of 1 MiB "
            "into an empty field, of 100 code points into a 1 MiB field "
            "that reported the last one, one whose text changed at its "
            "start, and one that did not report it; and UndoCheck of a "
            "confirmed ticket in a field unchanged since its last update, "
            "the host counting revisions of the text or not.",
            ["case", "time"],
            [[e["name"], us(e["real_time"] * scale[e["time_unit"]])]
             for e in own])


def wayland(report, build):
    script = os.path.join(_ROOT, "bench", "wayland_delivery.py")
    result = subprocess.run(
        [sys.executable, script, "--build", build, "--reps", "10",
         "--cap", "3"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
        text=True, timeout=1200)
    report.text("Wayland delivery (bench/wayland_delivery.py --reps 10 "
                "--cap 3)", "```\n" + result.stdout.strip() + "\n```")


def machine():
    model = "unknown"
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    load = os.getloadavg()
    return (f"{os.cpu_count()} cores, {model}, {platform.system()} "
            f"{platform.release()}; load average at the start "
            f"{load[0]:.1f} / {load[1]:.1f} / {load[2]:.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--addon-build",
                        help="take the addon from this build instead, the "
                        "drivers and the floor from --build: the same runs "
                        "for another version of the addon")
    parser.add_argument("--out", default=os.path.join(_ROOT, "BENCHMARKS.md"))
    parser.add_argument("--reps", type=int, default=2000)
    parser.add_argument("--command", default="scripts/bench")
    parser.add_argument("--skip", action="append", default=[],
                        help="leave out a measure: queries, commits, first, "
                        "pipeline, stalls, pacing, keys, gtk, sway, core, "
                        "wayland")
    args = parser.parse_args()
    become_subreaper()
    build = os.path.abspath(args.build)
    addon_build = os.path.abspath(args.addon_build or args.build)
    report = Report()
    started = machine()
    workdir = tempfile.mkdtemp(prefix="vestrel-bench-")
    try:
        if "core" not in args.skip:
            core(report, build)
        with bench_session(build, workdir, addon_build) as session:
            if "queries" not in args.skip:
                queries(report, build, session, args.reps)
            if "commits" not in args.skip:
                commits(report, build, session, args.reps // 2)
            if "first" not in args.skip:
                first_commits(report, build, session, args.reps // 8)
            if "pipeline" not in args.skip:
                pipelined(report, build, session)
            if "stalls" not in args.skip:
                stalls(report, build, session, 7)
            if "pacing" not in args.skip:
                pacing(report, build, session)
            if "keys" not in args.skip:
                key_events(report, build, session, args.reps)
        if "gtk" not in args.skip:
            gtk_typing(report, build, workdir, addon_build)
        if "sway" not in args.skip:
            sway_typing(report, build, workdir, addon_build)
        if "wayland" not in args.skip:
            wayland(report, build)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    busy = os.getloadavg()[0] > (os.cpu_count() or 1) / 4
    header = [
        "# Benchmarks", "",
        f"Written by `{args.command}` on "
        f"{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC.",
        "", f"Machine: {started}.", "",
        "Every figure stands next to its floor measured side by side in the "
        "same run; compare the ratios, not the absolute times.",
    ]
    if busy or os.getloadavg()[0] > 1:
        header += ["", "**Noisy**: the machine was busy with other work "
                   "while this ran (see the load average), so absolute "
                   "times scatter; the ratios of figures measured in the "
                   "same loop are what counts."]
    with open(args.out, "w", encoding="utf-8") as f:
        f.write("\n".join(header) + "\n\n" + "\n\n".join(report.sections) +
                "\n")
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
