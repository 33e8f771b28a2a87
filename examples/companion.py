#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A companion of the vestrel addon in Python with GLib's Gio (python3-gi):
the pattern a dictation tool follows, in a form to copy from.

    examples/companion.py [--cue TEXT] [--chunk N [--pause MS]]
                          [--number N] [--correct REPLACEMENT] TEXT

1. Own the bus name vestrel.Vestrel: the addon answers its owner alone.
2. Read Context once for the current focus number, then follow the Focus
   signal, which carries every new one.
3. Show a cue in the field's input panel while listening (--cue).
4. Quote the focus number with Commit. A stale number (code 2) means the
   focus moved since: read Context again and retry once, no more.
5. Follow a paced commit (--chunk) through its Committed signals.
6. Undo with a replacement (--correct): once the field shows the text in
   place, take it back and put the corrected text there instead. Only the
   programs of the addon's undo table keep an insertion undoable; any
   other answers 2, and the text must be corrected another way.

--number N starts from a focus number handed over by someone else, e.g.
the hotkey that started the dictation. Every step prints one line. Exit
status: 0 done, 1 refused by the addon, 3 the name held by another
program, 4 no session bus or no addon.
"""

import argparse
import sys
import time

from gi.repository import Gio, GLib

OWNER_NAME = "vestrel.Vestrel"
DAEMON_NAME = "org.fcitx.Fcitx5"
OBJECT_PATH = "/vestrel/Input"
INTERFACE = "vestrel.Input1"
CALL_TIMEOUT_MS = 5000

# Reply codes of Commit, UndoCheck and Undo (see vestrel.Input1.xml).
DONE, JOB_STARTED, STALE = 0, 1, 2
NOT_IN_PLACE = 6
# Why UndoCheck or Undo refused, as a user can act on it.
UNDO_REFUSALS = {
    2: "nothing to take back under this focus number: only the programs of "
       "the addon's undo table (see the README) keep an insertion undoable, "
       "and this one is not among them, or the focus moved since the commit;"
       " correct the text by hand there",
    3: "the field lost focus before the correction",
    4: "a paced job is running",
    NOT_IN_PLACE: "the field did not show the text in place in time, or it "
                  "was typed into, reset or left since",
}
# The longest a paced job may run in the addon, and some slack.
JOB_LIMIT_S = 65


class Refused(Exception):
    """The addon refused: ``status`` is the exit status to end with."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


class Companion:
    def __init__(self, bus):
        self.bus = bus
        self.context_ = GLib.MainContext.default()
        self.owned = None
        self.number = None
        self.committed = {}
        for member, handler in (("Focus", self._on_focus),
                                ("Committed", self._on_committed)):
            bus.signal_subscribe(DAEMON_NAME, INTERFACE, member, OBJECT_PATH,
                                 None, Gio.DBusSignalFlags.NONE, handler)

    # -- the name ---------------------------------------------------------

    def own_name(self):
        """Owns vestrel.Vestrel for as long as the connection lives."""
        def acquired(_connection, _name):
            self.owned = True

        def lost(_connection, _name):
            self.owned = False
        Gio.bus_own_name_on_connection(
            self.bus, OWNER_NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
            acquired, lost)
        while self.owned is None:
            self.context_.iteration(True)
        if not self.owned:
            raise Refused(3, f"{OWNER_NAME} is held by another program")

    # -- signals ----------------------------------------------------------

    def _on_focus(self, _bus, _sender, _path, _interface, _member, args):
        self.number, live = args.unpack()
        print(f"focus {self.number} live={'yes' if live else 'no'}",
              flush=True)

    def _on_committed(self, _bus, _sender, _path, _interface, _member, args):
        job, code, delivered, total = args.unpack()
        self.committed.setdefault(job, []).append((code, delivered, total))

    def _pump(self):
        """Handles the signals and name events that have arrived."""
        while self.context_.pending():
            self.context_.iteration(False)
        if self.owned is False:
            raise Refused(3, f"lost {OWNER_NAME}")

    def _run_until(self, condition, timeout_s=5.0):
        deadline = time.monotonic() + timeout_s
        while True:
            self._pump()
            if condition():
                return
            if time.monotonic() > deadline:
                raise Refused(4, "timed out waiting for the addon")
            time.sleep(0.005)

    # -- methods ----------------------------------------------------------

    def call(self, method, signature, args, reply):
        try:
            result = self.bus.call_sync(
                DAEMON_NAME, OBJECT_PATH, INTERFACE, method,
                GLib.Variant(signature, args) if signature else None,
                GLib.VariantType(reply), Gio.DBusCallFlags.NO_AUTO_START,
                CALL_TIMEOUT_MS, None)
        except GLib.Error as error:
            raise Refused(4, f"{method}: {error.message}") from error
        return result.unpack()

    def read_context(self):
        number, reachable, kinds, program, frontend, _position = self.call(
            "Context", None, None, "(ibassss)")
        self.number = number
        print(f"context number={number} reachable="
              f"{'yes' if reachable else 'no'} kinds={','.join(kinds)} "
              f"program={program} frontend={frontend}", flush=True)
        return number

    def cue(self, up):
        (code,) = self.call("Cue", "(sss)", (up, "", ""), "(i)")
        print(f"cue code={code}", flush=True)

    def commit(self, number, text, chunk, pause_ms):
        """Commit, retried once under a fresh number if ``number`` is
        stale. Returns (number, code, job, delivered)."""
        reply = self.call("Commit", "(isii)", (number, text, chunk, pause_ms),
                          "(iii)")
        if reply[0] == STALE:
            print(f"stale focus number {number}: reading Context again",
                  flush=True)
            number = self.read_context()
            reply = self.call("Commit", "(isii)",
                              (number, text, chunk, pause_ms), "(iii)")
        code, job, delivered = reply
        print(f"commit number={number} code={code} job={job} "
              f"delivered={delivered}", flush=True)
        return number, code, job, delivered

    def follow_job(self, job):
        """Prints the progress of a paced job until its end; returns its
        final (code, delivered, total)."""
        shown = 0

        def ended():
            nonlocal shown
            reports = self.committed.get(job, [])
            for code, delivered, total in reports[shown:]:
                print(f"progress {delivered}/{total}" if code == JOB_STARTED
                      else f"ended code={code} delivered={delivered}/{total}",
                      flush=True)
            shown = len(reports)
            return reports and reports[-1][0] != JOB_STARTED
        self._run_until(ended, JOB_LIMIT_S)
        return self.committed[job][-1]

    def undo(self, number, inserted, replacement, timeout_s=2.0):
        """Takes ``inserted`` back and commits ``replacement``, once the
        field has shown the insertion in place (until then UndoCheck
        says 6)."""
        deadline = time.monotonic() + timeout_s
        while True:
            (code,) = self.call("UndoCheck", "(i)", (number,), "(i)")
            if code != NOT_IN_PLACE or time.monotonic() > deadline:
                break
            self._pump()
            time.sleep(0.02)
        if code == DONE:
            (code,) = self.call("Undo", "(iss)",
                                (number, inserted, replacement), "(i)")
        print(f"undo code={code}", flush=True)
        return code


def dictate(companion, options):
    companion.own_name()
    number = options.number or companion.read_context()
    if options.cue:
        companion.cue(options.cue)
    number, code, job, _delivered = companion.commit(
        number, options.text, options.chunk, options.pause)
    if code == JOB_STARTED:
        code = companion.follow_job(job)[0]
    if code != DONE:
        raise Refused(1, f"the text did not arrive whole (code {code})")
    if options.correct is not None:
        # Undo quotes the number the text went in under.
        code = companion.undo(number, options.text, options.correct)
        if code != DONE:
            raise Refused(1, f"the correction was refused (code {code}): "
                          f"{UNDO_REFUSALS.get(code, 'an unknown code')}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("text", metavar="TEXT")
    parser.add_argument("--cue", help="a cue to show while listening")
    parser.add_argument("--chunk", type=int, default=0,
                        help="code points per piece; 0 puts TEXT in at once")
    parser.add_argument("--pause", type=int, default=100,
                        help="milliseconds between pieces (10 to 10000)")
    parser.add_argument("--number", type=int,
                        help="the focus number to quote first")
    parser.add_argument("--correct", metavar="REPLACEMENT",
                        help="then replace TEXT with REPLACEMENT")
    options = parser.parse_args()
    try:
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    except GLib.Error as error:
        print(f"companion: no session bus: {error.message}", file=sys.stderr)
        return 4
    try:
        dictate(Companion(bus), options)
    except Refused as refusal:
        print(f"companion: {refusal}", file=sys.stderr)
        return refusal.status
    return 0


if __name__ == "__main__":
    sys.exit(main())
