# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Wrong, oversized, unreadable and flooding calls, strangers and owner
changes against the real daemon. After each case the daemon answers, a
normal Commit lands exactly and its memory is back near where it was."""

import itertools
import unittest

import dbus

from sessioncase import SessionCase
from texts import PLAIN
from vestrel_harness import (Companion, capability, pump, resident_kib,
                             sanitizer_environment, stranger, wait_until)

ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied"
INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"
UNKNOWN_METHOD = "org.freedesktop.DBus.Error.UnknownMethod"
UNKNOWN_OBJECT = "org.freedesktop.DBus.Error.UnknownObject"
TOO_LONG = "текст больше 1 МиБ"
PANEL_FIELD = capability.EDITOR | capability.CLIENT_SIDE_INPUT_PANEL
CUE_LINE = "строка у курсора: "
MIB = 1 << 20
# Far above the limit, and more than a bus with a test's default limits
# lets through (32 MiB). The sanitizer build's daemon takes half a minute
# over 64 MiB on two cores: sd-bus grows its buffer at each read of the
# socket, and ASan's realloc always copies. There 8 MiB.
HUGE_MIB = 8 if sanitizer_environment() else 64
# The daemon's resident memory may stay this much above its level before
# a case (allocator caches, the field's grown surrounding text).
MEMORY_SLACK_KIB = 16 * 1024
FLOOD = 10000
# Every tenth call of the owner's flood is a commit of one code point.
FLOOD_COMMIT_EVERY = 10
STRANGER_CONNECTIONS = 2
# A paced job that would run for seconds, so that the name can change
# hands while it runs.
PACE_CHUNK, PACE_MS = 4, 300


def panel(up="", pre="", down=""):
    return {"preedit": pre, "aux_up": up, "aux_down": down, "candidates": []}


def every_method(number, text="ч"):
    """``(method, signature, arguments)`` of each method, well formed."""
    return [("Context", "", []), ("Around", "", []),
            ("Commit", "isii", [number, text, 0, 0]),
            ("UndoCheck", "i", [number]),
            ("Undo", "iss", [number, text, text + "!"]),
            ("Cue", "sss", [text, "", ""]), ("CueOff", "", [])]


class HostileBusTest(SessionCase):
    def setUp(self):
        super().setUp()
        # The input method's name in the panel right after focus-in would
        # refuse the cues.
        self.session = self.start_session(show_im_info=False)
        self.owner = self.companion(self.session)
        self.field = self.frontend_app(self.session).field(PANEL_FIELD)
        self.number = self.focus(self.field, self.owner)
        self.marks = itertools.count(1)
        self.memory_before = resident_kib(self.session.daemon_pid)

    def caller(self, take_over=False, owner=False):
        caller = (Companion(self.session.bus_address, take_over) if owner
                  else stranger(self.session.bus_address))
        self.addCleanup(caller.close)
        return caller

    def assert_sound(self, case):
        """The daemon answers, the owner's normal Commit lands exactly, and
        the memory is back near its level before the test's cases."""
        self.owner.ping()
        mark = f" ok{next(self.marks)} Ж"
        before = self.field.text
        self.assertEqual(self.owner.commit(self.number, mark),
                         (0, 0, len(mark)), case)
        wait_until(lambda: len(self.field.text) >= len(before) + len(mark),
                   what=f"the commit after {case}")
        self.assertEqual(self.field.text, before + mark, case)
        memory = resident_kib(self.session.daemon_pid)
        print(f"{case}: daemon VmRSS {self.memory_before} KiB before, "
              f"{memory} KiB after (bound +{MEMORY_SLACK_KIB})")
        self.assertLess(memory, self.memory_before + MEMORY_SLACK_KIB, case)

    def assert_refused(self, call, error, message=None):
        with self.assertRaises(dbus.DBusException) as refused:
            call()
        self.assertEqual(refused.exception.get_dbus_name(), error)
        if message is not None:
            self.assertEqual(refused.exception.get_dbus_message(), message)

    def traces(self):
        """What a call may change: the field, its panel and the addon's
        log."""
        return (list(self.field.events), len(self.field.panels),
                self.session.log.vestrel_lines())

    def show_cue(self, caller=None):
        self.assertEqual((caller or self.owner).cue("слушаю"), 0)
        wait_until(lambda: self.field.panels[-1:] == [panel("слушаю")],
                   what="the cue in the client's panel")

    def test_malformed_calls_are_refused_and_change_nothing(self):
        n = self.number
        cases = [
            ("Commit without arguments", "Commit", "", [], INVALID_ARGS),
            ("Commit missing pause_ms", "Commit", "isi", [n, "x", 0],
             INVALID_ARGS),
            ("Commit with an extra argument", "Commit", "isiii",
             [n, "x", 0, 0, 0], INVALID_ARGS),
            ("Commit with a wrong type", "Commit", "usii", [n, "x", 0, 0],
             INVALID_ARGS),
            ("Commit text as bytes", "Commit", "iayii", [n, b"x", 0, 0],
             INVALID_ARGS),
            ("UndoCheck without arguments", "UndoCheck", "", [],
             INVALID_ARGS),
            ("UndoCheck with a string", "UndoCheck", "s", ["1"],
             INVALID_ARGS),
            ("Undo missing the replacement", "Undo", "is", [n, "x"],
             INVALID_ARGS),
            ("Undo with an extra argument", "Undo", "issi", [n, "x", "y", 1],
             INVALID_ARGS),
            ("Cue with one text", "Cue", "s", ["x"], INVALID_ARGS),
            ("Cue with an extra text", "Cue", "ssss", ["x", "", "", ""],
             INVALID_ARGS),
            ("Cue with a variant", "Cue", "vss", ["x", "", ""],
             INVALID_ARGS),
            ("Context with an argument", "Context", "i", [1], INVALID_ARGS),
            ("Around with an argument", "Around", "s", ["x"], INVALID_ARGS),
            ("CueOff with an argument", "CueOff", "b", [True],
             INVALID_ARGS),
        ]
        for name, method, signature, args, error in cases:
            with self.subTest(name):
                before = self.traces()
                self.assert_refused(lambda: self.owner.raw_call(
                    method, signature, args), error)
                pump(0.01)
                self.assertEqual(self.traces(), before)
                self.assert_sound(name)
        unknown = [
            ("unknown method", "/vestrel/Input", "vestrel.Input1", "Erase",
             UNKNOWN_METHOD),
            ("unknown interface", "/vestrel/Input", "vestrel.Input2",
             "Commit", UNKNOWN_METHOD),
            ("unknown path", "/vestrel/Output", "vestrel.Input1", "Commit",
             UNKNOWN_OBJECT),
            ("path below the object", "/vestrel/Input/x", "vestrel.Input1",
             "Commit", UNKNOWN_OBJECT),
        ]
        for name, path, interface, method, error in unknown:
            with self.subTest(name):
                before = self.traces()
                self.assert_refused(lambda: self.owner.raw_call(
                    method, "isii", [n, "x", 0, 0], path, interface), error)
                pump(0.01)
                self.assertEqual(self.traces(), before)
                self.assert_sound(name)

    def test_oversized_texts_reach_the_addon_and_are_refused(self):
        n = self.number
        # Two-byte letters: the limit counts bytes, not code points.
        limit = "Ж" * (MIB // 2)
        self.assertEqual(self.owner.commit(n, limit), (0, 0, MIB // 2))
        wait_until(lambda: self.field.text == limit, 10.0,
                   "the text of exactly 1 MiB in the field")
        self.assert_sound("a commit of 1048576 bytes")
        huge = "a" * (HUGE_MIB * MIB)
        cases = [
            ("Commit of 1048577 bytes",
             lambda: self.owner.commit(n, limit + "a"), TOO_LONG),
            (f"Commit of {HUGE_MIB} MiB", lambda: self.owner.commit(n, huge),
             TOO_LONG),
            ("Undo with 1048577 bytes replacing",
             lambda: self.owner.undo(n, "Ж", limit + "a"), TOO_LONG),
            (f"Cue of {HUGE_MIB} MiB", lambda: self.owner.cue(huge),
             "поле длиннее 200 кодовых точек"),
        ]
        for name, call, message in cases:
            with self.subTest(name):
                events = list(self.field.events)
                # A bus with a test's default limits disconnects the
                # sender of a 64 MiB message: the reply proves it arrived.
                self.assert_refused(call, INVALID_ARGS, message)
                self.assertEqual(self.field.events, events)
                self.assert_sound(name)

    def test_unreadable_texts_are_refused_whole(self):
        # Noncharacters pass the bus but not Fcitx5's message reader.
        n = self.number
        self.assertEqual(self.owner.commit(n, "Hello")[0], 0)
        wait_until(lambda: self.field.text == "Hello")
        wait_until(lambda: self.owner.undo_check(n) == 0,
                   what="the undo ticket of the commit confirmed")
        cases = [
            ("Commit ending in U+FFFF", "Commit", "isii",
             [n, "ab\uffff", 0, 0]),
            ("paced Commit with U+FDD0", "Commit", "isii",
             [n, "\ufdd0" + PLAIN, 4, 20]),
            ("Commit with U+10FFFF", "Commit", "isii",
             [n, "x\U0010ffff", 0, 0]),
            ("Undo with U+FFFE in the replacement", "Undo", "iss",
             [n, "Hello", "Hi\ufffe"]),
            ("Cue with U+FFFF in pre", "Cue", "sss", ["ok", "\uffff", "x"]),
            ("Cue with U+FDEF in up", "Cue", "sss", ["\ufdef", "pre", ""]),
            ("Cue with U+1FFFE in down", "Cue", "sss",
             ["up", "", "\U0001fffe"]),
        ]
        for name, method, signature, args in cases:
            with self.subTest(name):
                self.show_cue()
                events, panels, lines = self.traces()
                self.assert_refused(lambda: self.owner.raw_call(
                    method, signature, args), INVALID_ARGS)
                pump(0.05)
                # One line tells of the refusal; the cue stays up.
                self.assertEqual(self.traces()[:2], (events, panels))
                self.assertEqual(len(self.session.log.vestrel_lines()),
                                 len(lines) + 1)
                self.assertEqual(self.owner.undo_check(n), 0,
                                 "the undo ticket survives")
                self.assertEqual(self.owner.cue_off(), 0)
        self.assertEqual(self.owner.undo(n, "Hello", "Hi"), 0)
        wait_until(lambda: self.field.text == "Hi")
        self.assert_sound("unreadable texts")

    def test_strangers_are_refused_with_and_without_an_owner(self):
        other = self.caller()
        self.show_cue()
        for owned in (True, False):
            if not owned:
                seen = len(self.session.log.messages(CUE_LINE))
                self.owner.release()
                wait_until(lambda: self.field.panels[-1] == panel(),
                           what="the cue down once the owner left")
                # Its line too, or the first refusal would seem to add it.
                self.session.log.wait_next(CUE_LINE, seen)
            callers = [("stranger", other)] + (
                [] if owned else [("former owner", self.owner)])
            for who, caller in callers:
                for method, signature, args in every_method(self.number):
                    with self.subTest(f"{who} calls {method}, owner "
                                      f"{'there' if owned else 'gone'}"):
                        before = self.traces()
                        self.assert_refused(lambda: caller.raw_call(
                            method, signature, args), ACCESS_DENIED,
                            "звать может только владелец vestrel.Vestrel")
                        pump(0.01)
                        self.assertEqual(self.traces(), before)
        self.owner = self.caller(owner=True)
        self.assertEqual((other.focus, other.committed), ([], []))
        self.assert_sound("strangers")

    def test_floods_from_the_owner_and_strangers_at_once(self):
        n = self.number
        strangers = [self.caller() for _ in range(STRANGER_CONNECTIONS)]
        base = self.field.text
        # Code points of the owner's commits and the strangers' texts
        # from ranges apart, so that each tells where it came from.
        owner_texts = [chr(0x4E00 + i) for i in range(FLOOD //
                                                      FLOOD_COMMIT_EVERY)]
        owner_answers, stranger_answers = [], []
        queries = [("Context", "", []), ("Around", "", []),
                   ("UndoCheck", "i", [n])]
        commits = iter(owner_texts)
        for index in range(FLOOD):
            if index % FLOOD_COMMIT_EVERY == 0:
                call = ("Commit", "isii", [n, next(commits), 0, 0])
            else:
                call = queries[index % len(queries)]
            self.owner.send_call(*call, owner_answers)
            method, signature, args = every_method(
                n, chr(0xAC00 + index))[index % 7]
            strangers[index % STRANGER_CONNECTIONS].send_call(
                method, signature, args, stranger_answers)
        wait_until(lambda: len(owner_answers) + len(stranger_answers) >=
                   2 * FLOOD, 60.0, "an answer to every call")
        errors = [a for a in owner_answers if a[0] == "error"]
        self.assertEqual(errors, [])
        # One connection's calls are answered in order.
        self.assertEqual(owner_answers[::FLOOD_COMMIT_EVERY],
                         [("reply", (0, 0, 1))] * len(owner_texts))
        self.assertEqual(stranger_answers, [("error", ACCESS_DENIED)] * FLOOD)
        wait_until(lambda: len(self.field.text) >= len(base) +
                   len(owner_texts), 10.0, "every commit in the field")
        self.assertEqual(self.field.text, base + "".join(owner_texts))
        self.assertEqual([s.committed for s in strangers], [[]] * 2)
        self.assert_sound(f"{FLOOD} calls each from the owner and from "
                          "strangers")

    def owner_changes(self):
        """The two ways the name changes hands: ``(name, change)``, where
        ``change()`` hands it over and returns the new owner."""
        def released():
            self.owner.release()
            return self.caller(owner=True)
        return [("given up, then taken", released),
                ("taken over", lambda: self.caller(take_over=True,
                                                   owner=True))]

    def test_owner_change_ends_a_paced_job(self):
        for name, change in self.owner_changes():
            with self.subTest(name):
                first = self.owner
                start = len(self.field.text)
                code, job, delivered = first.commit(self.number, PLAIN,
                                                    PACE_CHUNK, PACE_MS)
                self.assertEqual(code, 1)
                self.owner = change()
                # The job ends at once, and only the peer that started it
                # hears of it.
                self.assertEqual(first.wait_job_end(job, timeout=PACE_MS /
                                                    2000),
                                 [(job, 5, delivered, len(PLAIN))])
                pump(3 * PACE_MS / 1000)
                self.assertEqual(self.field.text[start:],
                                 PLAIN[:delivered], "nothing after the end")
                self.assertEqual(self.owner.committed, [])
                self.assert_sound(f"owner changed mid-job, {name}")

    def test_owner_change_takes_a_shown_cue_down(self):
        for name, change in self.owner_changes():
            with self.subTest(name):
                self.show_cue()
                seen = len(self.session.log.messages(CUE_LINE))
                self.owner = change()
                wait_until(lambda: self.field.panels[-1] == panel(),
                           what="the cue down")
                self.assertEqual(self.session.log.wait_next(CUE_LINE, seen),
                                 "строка у курсора: снята, причина 5")
                self.show_cue()
                self.assertEqual(self.owner.cue_off(), 0)
                self.assert_sound(f"owner changed with a cue shown, {name}")


if __name__ == "__main__":
    unittest.main()
