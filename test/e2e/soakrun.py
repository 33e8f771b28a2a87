# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A random but reproducible session against the real daemon, and the
checker of where every code point ended up; test_soak runs it.

Every request of a round draws code points that no other request of it
uses, so the fields' contents alone tell what arrived where. When the pool
runs dry the round is checked and the next one draws the pool again, in
fields of its own.
"""

import collections
import random
import time

import dbus

from vestrel_harness import (FrontendProcess, capability, pump,
                             resident_kib, stranger, wait_until)

# Disjoint runs of letters that stand alone (no combining marks, no
# sequences a chunk cut must respect): CJK ideographs and their
# extensions, Hangul syllables, Yi, Tangut.
POOL = ((0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xA000, 0xA48C),
        (0xAC00, 0xD7A3), (0x17000, 0x187F7), (0x20000, 0x2A6DF),
        (0x2A700, 0x2B739), (0x2B740, 0x2B81D), (0x2B820, 0x2CEA1),
        (0x2CEB0, 0x2EBE0), (0x30000, 0x3134A))
PANEL_FIELD = capability.EDITOR | capability.CLIENT_SIDE_INPUT_PANEL
# Two applications: xed keeps undo tickets, kwrite does not; each has a
# field with a client-side panel, kwrite also a password field.
CLIENTS = (("xed", (capability.EDITOR, capability.EDITOR, PANEL_FIELD)),
           ("kwrite", (PANEL_FIELD, capability.EDITOR | capability.PASSWORD)))
# Relative weights of the operations.
WEIGHTS = {"focus": 6, "cursor": 8, "key": 8, "reset": 2, "commit": 24,
           "paced": 12, "undo": 10, "cue": 8, "cue_off": 3, "query": 4,
           "stranger": 6}
_INSERTIONS = ("commit", "paced", "undo")
ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied"
KEYSYM_A = 0x61


class Exhausted(Exception):
    """The round has fewer code points left than a draw asks for."""


class CodePoints:
    """The pool in the same order every round.

    Attributes:
        drawn: the code points drawn in every round so far.
    """

    def __init__(self):
        self.drawn = 0
        self.next_round()

    def next_round(self):
        """Starts the pool again from its first code point."""
        self._points = (chr(c) for low, high in POOL
                        for c in range(low, high + 1))

    def draw(self, count):
        text = "".join(next(self._points, "") for _ in range(count))
        if len(text) < count:
            raise Exhausted()
        self.drawn += count
        return text

    @staticmethod
    def holds(char):
        code = ord(char)
        return any(low <= code <= high for low, high in POOL)


def run_for(seconds, step, new_round, clock=time.monotonic):
    """Calls ``step`` until ``seconds`` have passed, and ``new_round``
    each time a step finds the pool dry (that step then does nothing);
    returns the time taken."""
    start = clock()
    while clock() - start < seconds:
        try:
            step()
        except Exhausted:
            new_round()
    return clock() - start


class Request:
    """One text sent to the daemon.

    Attributes:
        target: the field key it was meant for; None for texts that must
            land nowhere (cues, strangers' texts).
        delivered: how many of its code points the daemon says it put in.
        undone: an Undo took it back.
    """

    def __init__(self, kind, text, target=None):
        self.kind = kind
        self.text = text
        self.target = target
        self.delivered = 0
        self.undone = False

    def present(self):
        return "" if self.undone else self.text[:self.delivered]


class SoakRun:
    """Drives the owner, the strangers and two client processes.

    Attributes:
        counts: operations done, by kind.
        outcomes: the daemon's answers, e.g. "Commit 0", "job end 2".
        requests: every text sent in this round.
        rounds: the rounds begun, each a pass over the pool.
        violations: what went wrong, as ``(kind, detail)``.
    """

    def __init__(self, session, owner, seed):
        self.session = session
        self.owner = owner
        self.random = random.Random(seed)
        self.points = CodePoints()
        self.counts = collections.Counter()
        self.outcomes = collections.Counter()
        self.requests = []
        self.violations = []
        self.outsider = stranger(session.bus_address)
        self.clients = [FrontendProcess(session, program)
                        for program, _ in CLIENTS]
        self.rounds = 1
        self.new_fields()
        self.focused = None
        self.number = 0
        self.field_of = {}
        self.jobs = {}
        self.last_one_piece = None
        # A field deletes before its own cursor, and nothing orders a cursor
        # move the daemon has not yet been told of against an Undo on its
        # way: the user here keeps the cursor of the Undo's field still
        # from the move's report to the replacement's arrival.
        self.cursor_moves = {}
        self.replacing = None
        self._signals_seen = 0

    def close(self):
        self.outsider.close()

    def new_fields(self):
        """Gives the round fields of its own in both clients."""
        self.fields = [(number, client.field(flag))
                       for number, (client, (_, flags))
                       in enumerate(zip(self.clients, CLIENTS))
                       for flag in flags]

    def run(self, seconds):
        """Runs random operations for ``seconds``; returns the time taken."""
        kinds, weights = zip(*WEIGHTS.items())

        def step():
            kind = self.random.choices(kinds, weights)[0]
            # Mostly, like a companion, wait for a job's end before the
            # next insertion.
            if kind in _INSERTIONS and self.jobs and \
                    self.random.random() < 0.8:
                return
            getattr(self, kind)()
            self.counts[kind] += 1
            self.follow_jobs()
            pump(self.random.uniform(0, 0.008))

        self.focus()
        elapsed = run_for(seconds, step, self.new_round)
        self.finish()
        return elapsed

    def new_round(self):
        """Checks the round whose pool ran dry, then starts the next one in
        fresh fields, the old ones destroyed: the same code points come
        again."""
        self.finish()
        self.check()
        for key in self.fields:
            self.send_field("destroy", key)
        self.new_fields()
        self.requests = []
        self.last_one_piece = None
        self.cursor_moves = {}
        self.focused = None
        self.points.next_round()
        self.rounds += 1
        self.focus()

    def send_field(self, cmd, key, **arguments):
        """Sends a command for the field ``key``; returns its number."""
        client, index = key
        return self.clients[client].send(cmd, field=index, **arguments)

    # Operations of the user.

    def focus(self):
        choices = [key for key in self.fields if key != self.focused]
        key = self.random.choice(choices)
        since = len(self.owner.focus)
        # Focus leaves the old field before or, now and then, after it
        # reaches the new one, as between two applications' windows.
        leave_first = self.random.random() < 0.7
        if self.focused and leave_first:
            self.send_field("focus_out", self.focused)
        self.send_field("focus_in", key)
        if self.focused and not leave_first:
            self.send_field("focus_out", self.focused)
        self.number = self.owner.wait_focus(since)[0]
        self.focused = key
        self.field_of[self.number] = key

    def cursor(self):
        if self.replacing and self.replacing[0] == self.focused:
            self.await_replacement()
        self.cursor_moves[self.focused] = self.send_field(
            "cursor", self.focused, at=self.random.randint(0, 200))

    def await_replacement(self):
        """Waits until the field of the last successful Undo has the
        replacement; if it never comes, the check finds it lost."""
        (client, index), text = self.replacing
        self.replacing = None
        try:
            wait_until(lambda: text in self.clients[client].commits(index),
                       5.0, "the replacement")
        except TimeoutError:
            pass

    def key(self):
        letter = self.random.randrange(26)
        self.send_field("key", self.focused, keysym=KEYSYM_A + letter,
                        text=chr(ord("a") + letter))

    def reset(self):
        self.send_field("reset", self.focused)

    # Requests of the owner.

    def quoted_number(self):
        """The current focus number, or now and then an earlier one."""
        if len(self.field_of) > 1 and self.random.random() < 0.1:
            return self.random.choice(list(self.field_of))
        return self.number

    def call(self, what, call, counted=True):
        """Makes an owner's call, which must not be refused; counts the
        answer's code under ``what``."""
        try:
            reply = call()
        except dbus.DBusException as error:
            self.violations.append(("refused", f"{what}: "
                                    f"{error.get_dbus_name()}"))
            return None
        if counted:
            code = reply[0] if isinstance(reply, tuple) else reply
            self.outcomes[f"{what} {code}"] += 1
        return reply

    def commit(self):
        number = self.quoted_number()
        request = self.request("commit", self.random.randint(1, 6),
                               self.field_of[number])
        reply = self.call("Commit", lambda: self.owner.commit(
            number, request.text))
        if reply and reply[0] == 0:
            request.delivered = reply[2]
            self.last_one_piece = (number, request)

    def paced(self):
        number = self.quoted_number()
        request = self.request("paced", self.random.randint(4, 16),
                               self.field_of[number])
        reply = self.call("paced Commit", lambda: self.owner.commit(
            number, request.text, self.random.randint(1, 5),
            self.random.randint(10, 30)))
        if not reply:
            return
        code, job, delivered = reply
        request.delivered = delivered
        if code == 1:
            self.jobs[job] = request

    def undo(self):
        if not self.last_one_piece or self.random.random() < 0.2:
            self.call("UndoCheck",
                      lambda: self.owner.undo_check(self.quoted_number()))
            return
        number, inserted = self.last_one_piece
        client, _ = inserted.target
        moved = self.cursor_moves.get(inserted.target, 0)
        wait_until(lambda: self.clients[client].done >= moved, 5.0,
                   "the cursor move's report")
        replacement = self.request("undo", self.random.randint(1, 4),
                                   inserted.target)
        code = self.call("Undo", lambda: self.owner.undo(
            number, inserted.text, replacement.text))
        if code == 0:
            inserted.undone = True
            replacement.delivered = len(replacement.text)
            self.last_one_piece = None
            self.replacing = (inserted.target, replacement.text)

    def cue(self):
        up = self.request("cue", self.random.randint(1, 4))
        pre = self.request("cue", self.random.randint(0, 2))
        self.call("Cue", lambda: self.owner.cue(up.text, pre.text))

    def cue_off(self):
        self.call("CueOff", self.owner.cue_off)

    def query(self):
        self.call("Context", self.owner.context, counted=False)
        self.call("Around", self.owner.around, counted=False)

    def stranger(self):
        text = self.request("stranger", self.random.randint(1, 4)).text
        number = self.number
        call = self.random.choice([
            lambda: self.outsider.commit(number, text),
            lambda: self.outsider.commit(number, text, 1, 10),
            lambda: self.outsider.undo(number, text, text),
            lambda: self.outsider.cue(text),
        ])
        try:
            call()
            self.violations.append(("stranger", "a call went through"))
        except dbus.DBusException as error:
            if error.get_dbus_name() != ACCESS_DENIED:
                self.violations.append(("stranger", error.get_dbus_name()))

    def request(self, kind, length, target=None):
        request = Request(kind, self.points.draw(length), target)
        self.requests.append(request)
        return request

    # Jobs and the end of the run.

    def follow_jobs(self):
        for job, status, delivered, _ in \
                self.owner.committed[self._signals_seen:]:
            self._signals_seen += 1
            request = self.jobs.get(job)
            if request is None:
                self.violations.append(("signal", f"job {job} unknown"))
                continue
            request.delivered = delivered
            if status != 1:
                self.outcomes[f"job end {status}"] += 1
                del self.jobs[job]

    def finish(self):
        """Waits for the running job to end and every client to have
        handled everything."""
        try:
            wait_until(lambda: self.follow_jobs() or not self.jobs, 30.0,
                       "the last job to end")
        except TimeoutError:
            self.violations.append(("job", f"jobs never ended: "
                                    f"{sorted(self.jobs)}"))
        if self.replacing:
            self.await_replacement()
        pump(0.2)

    def contents(self):
        """The text of every field of this round, by field key."""
        texts = {}
        for number, client in enumerate(self.clients):
            for index, field in enumerate(client.state()):
                if (number, index) not in self.fields:
                    continue
                texts[(number, index)] = field["text"]
                for error in field["errors"]:
                    self.violations.append(("client", error))
        return texts

    def check(self):
        """Compares the fields' contents with what the daemon said it
        delivered; adds every mismatch to ``violations``."""
        where = collections.defaultdict(collections.Counter)
        for key, text in self.contents().items():
            for char in text:
                if CodePoints.holds(char):
                    where[char][key] += 1
        origin = {}
        for request in self.requests:
            for char in request.text:
                origin[char] = request
        for char, places in where.items():
            request = origin.get(char)
            if request is None:
                self.violations.append(("unknown", f"U+{ord(char):04X}"))
            elif sum(places.values()) > 1:
                self.violations.append(("duplicated", f"U+{ord(char):04X}"
                                        f" {dict(places)}"))
        for request in self.requests:
            present = request.present()
            for char in request.text:
                places = where.get(char, {})
                if char in present:
                    if request.target not in places:
                        self.violations.append(
                            ("lost", f"{request.kind} U+{ord(char):04X} "
                             f"not in {request.target}"))
                    stray = set(places) - {request.target}
                else:
                    stray = set(places)
                if stray:
                    kind = ("from a stranger" if request.kind == "stranger"
                            else "misplaced")
                    self.violations.append(
                        (kind, f"{request.kind} U+{ord(char):04X} in "
                         f"{sorted(stray)}, meant for {request.target}"))

    def memory(self):
        return resident_kib(self.session.daemon_pid)
