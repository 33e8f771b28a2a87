# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""vestrelctl type, in place of a keystroke typer, against the real daemon
and fields of Fcitx5's D-Bus frontend."""

import os
import re
import signal
import sys
import time
import unittest

from ctlprocess import Ctl, FieldCase, run_ctl
from vestrel_harness import Companion, capability, pump, wait_until


class TypeTest(FieldCase):
    def type(self, *args, input=b""):
        return run_ctl(self.env, ["type", *args], input)

    def test_whole_text_at_once_as_the_typers_take_it(self):
        cases = [
            ("standard input", [], "Привет 👍🏽\n".encode(), "Привет 👍🏽\n"),
            ("a dash", ["-"], b"dash", "dash"),
            ("several texts, no separator", ["ab", "-", "ef"], b"cd",
             "abcdef"),
            ("xdotool's options ignored",
             ["--clearmodifiers", "--window", "0x1200007", "x y"], b"", "x y"),
            ("wtype's --", ["--", "-n"], b"", "-n"),
        ]
        for name, args, stdin, text in cases:
            with self.subTest(name):
                before = len(self.field.commits)
                self.assertEqual(self.type(*args, input=stdin), (0, "", ""))
                wait_until(lambda: len(self.field.commits) > before)
                self.assertEqual(self.field.commits[before:], [text])

    def test_file(self):
        path = os.path.join(self.session.workdir, "text.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write("из файла\n")
        self.assertEqual(self.type("--file", path), (0, "", ""))
        wait_until(lambda: self.field.commits == ["из файла\n"])
        status, _, err = self.type("--file", path + ".missing")
        self.assertEqual(status, 2)
        self.assertIn("cannot open", err)

    def test_delay_types_one_character_at_a_time(self):
        text = "te\u0301xt👍🏽"
        started = time.monotonic()
        self.assertEqual(self.type("--delay", "20", text), (0, "", ""))
        elapsed = time.monotonic() - started
        wait_until(lambda: "".join(self.field.commits) == text)
        # Accents and skin tones stay with their character.
        self.assertEqual(self.field.commits,
                         ["t", "e\u0301", "x", "t", "👍🏽"])
        self.assertGreaterEqual(elapsed, 4 * 0.020)
        # Below the addon's shortest pause, -d is raised to 10 ms, and says
        # so.
        self.assertEqual(self.type("-d", "1", "ab"), (
            0, "", "vestrelctl: --delay 1 is below the addon's shortest "
                   "pause: typing 10 ms apart"))
        wait_until(lambda: self.field.commits[-2:] == ["a", "b"])

    def test_text_beyond_one_mebibyte_arrives_whole(self):
        text = "я" * 700000
        self.assertEqual(self.type(input=text.encode()), (0, "", ""))
        wait_until(lambda: "".join(self.field.commits) == text, timeout=20)
        self.assertEqual(len(self.field.commits), 2)

    def test_focus_moving_mid_text_stops_it_there(self):
        other = self.app.field()
        ctl = Ctl(self.env, ["type", "--delay", "150", "abcdefgh"])
        ctl.close_input()
        wait_until(lambda: len(self.field.commits) >= 2)
        other.focus_in()
        status, out, err = ctl.finish()
        typed = "".join(self.field.commits)
        self.assertEqual(status, 1, err)
        self.assertEqual(out, "")
        self.assertTrue("abcdefgh".startswith(typed))
        self.assertLess(len(typed), 8)
        self.assertEqual(other.commits, [])
        self.assertEqual(
            err, f"vestrelctl: typed {len(typed)} of 8 code points, then "
                 "stopped: ended early: the focus moved on to another field "
                 "or kind (job status 2)")

    def test_field_losing_focus_mid_text(self):
        ctl = Ctl(self.env, ["type", "--delay", "150", "abcdefgh"])
        ctl.close_input()
        wait_until(lambda: len(self.field.commits) >= 2)
        self.field.focus_out()
        status, _, err = ctl.finish()
        typed = len(self.field.commits)
        self.assertEqual(status, 1)
        self.assertIn(f"typed {typed} of 8 code points, then stopped: ended "
                      "early: the field lost focus", err)

    def test_interrupt_says_how_far_the_text_got(self):
        ctl = Ctl(self.env, ["type", "--delay", "150", "abcdefgh"])
        ctl.close_input()
        wait_until(lambda: len(self.field.commits) >= 2)
        # Held while the text goes on, vestrelctl has progress unread when
        # the interrupt comes; what it says must still cover the field.
        ctl.process.send_signal(signal.SIGSTOP)
        wait_until(lambda: len(self.field.commits) >= 3)
        seen = len(self.field.commits)
        ctl.process.send_signal(signal.SIGINT)
        ctl.process.send_signal(signal.SIGCONT)
        status, _, err = ctl.finish()
        self.assertEqual(status, 130)
        match = re.fullmatch(r"vestrelctl: typed ([2-7]) of 8 code points, "
                             r"then: interrupted; job \d+ ends as vestrelctl "
                             r"leaves the bus", err)
        self.assertIsNotNone(match, err)
        self.assertGreaterEqual(int(match[1]), seen)

    def test_no_counts_for_a_password_field(self):
        secret = self.app.field(capability.EDITOR | capability.PASSWORD)
        secret.focus_in()
        pump(0.05)
        # At 10 s a character a job paces 7; the next one waits 10 s, and
        # the interrupt comes meanwhile.
        ctl = Ctl(self.env, ["type", "--delay", "10000", "abcdefghijklmn"])
        ctl.close_input()
        # The addon puts a secret field's text in at once.
        wait_until(lambda: secret.commits == ["abcdefg"])
        ctl.process.send_signal(signal.SIGINT)
        self.assertEqual(ctl.finish(), (
            130, "", "vestrelctl: typed into a password or sensitive field "
                     "(how much is not told), then: interrupted"))

    def test_refusals_say_how_far_the_text_got(self):
        self.field.focus_out()
        pump(0.05)
        status, out, err = self.type("abc")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "vestrelctl: typed 0 of 3 code points, then "
                              "stopped: no field has focus, or its client "
                              "turned the input method off (code 3)")
        self.field.focus_in()
        pump(0.05)
        status, _, err = self.type(input=b"ok\xff")
        self.assertEqual(status, 2)
        self.assertIn("byte 2 is a NUL, not valid UTF-8", err)
        self.assertIn("nothing was typed", err)
        self.assertEqual(self.field.commits, [])
        # An empty text is nothing to do, as for the typers.
        self.assertEqual(self.type(input=b""), (0, "", ""))

    def test_name_held_by_another_program(self):
        holder = Companion(self.session.bus_address)
        self.addCleanup(holder.close)
        status, _, err = self.type("abc")
        self.assertEqual(status, 3)
        self.assertIn(f"vestrel.Vestrel is held by ", err)
        self.assertIn(f"(pid {os.getpid()}, ", err)
        self.assertEqual(self.field.commits, [])

    def test_no_daemon(self):
        self.session.stop_daemon()
        status, _, err = self.type("abc")
        self.assertEqual(status, 4)
        self.assertEqual(err, "vestrelctl: fcitx5 is not running on this "
                              "session bus: nobody owns org.fcitx.Fcitx5")


# A recogniser that says three things, a pause after each.
RECOGNISER = r"""
import sys, time
for words in sys.argv[1:]:
    sys.stdout.write(words + "\n")
    sys.stdout.flush()
    time.sleep(0.4)
"""


class TypeLinesTest(FieldCase):
    def test_recogniser_piped_into_type_lines(self):
        cases = [([], "hello\nПривет мир\nagain\n"),
                 (["--join", " "], "hello Привет мир again")]
        for options, text in cases:
            with self.subTest(options):
                before = len(self.field.commits)
                read, write = os.pipe()
                recogniser = self.session.spawn(
                    [sys.executable, "-c", RECOGNISER, "hello", "Привет мир",
                     "again"], stdout=write)
                os.close(write)
                ctl = Ctl(self.env, ["type", "--lines", *options], stdin=read)
                os.close(read)
                # Each line is in the field before the next one is said.
                wait_until(lambda: len(self.field.commits) == before + 1)
                self.assertIn(self.field.commits[-1], ("hello\n", "hello"))
                self.assertEqual(ctl.finish(), (0, "", ""))
                recogniser.stop()
                self.assertEqual("".join(self.field.commits[before:]), text)

    def test_lines_keep_their_own_newlines(self):
        status = run_ctl(self.env, ["type", "--lines"], b"a\n\nb\r\nlast")
        self.assertEqual(status, (0, "", ""))
        wait_until(lambda: len(self.field.commits) == 4)
        # An empty line is a newline; the last line has none to give.
        self.assertEqual(self.field.commits, ["a\n", "\n", "b\r\n", "last"])

    def test_overlong_lines_are_refused_not_typed(self):
        # Beyond 8 MiB a line is not held, nor typed at the end of input.
        longest = 8 << 20
        status, out, err = run_ctl(
            self.env, ["type", "--lines"],
            b"short\n" + b"x" * (longest + 1) + b"\nafter\n" +
            b"y" * (longest + 1))
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err.splitlines(), [
            "vestrelctl: line 2 is longer than 8388608 bytes: not typed",
            "vestrelctl: line 4 is longer than 8388608 bytes: not typed",
            "vestrelctl: 2 of 4 lines did not arrive whole"])
        wait_until(lambda: len(self.field.commits) >= 2)
        self.assertEqual(self.field.commits, ["short\n", "after\n"])

    def test_each_line_goes_to_the_field_of_its_moment(self):
        other = self.app.field()
        ctl = Ctl(self.env, ["type", "--lines", "--join", ", "])
        ctl.write("one\n")
        wait_until(lambda: self.field.commits == ["one"])
        # The user moves on, and the next line follows; with nothing
        # focused a line is told lost and the rest still goes on.
        other.focus_in()
        pump(0.05)
        ctl.write("two\n")
        wait_until(lambda: other.commits == [", two"])
        other.focus_out()
        pump(0.05)
        ctl.write("three\n\n")
        wait_until(lambda: ctl.errors, what="line 3 refused")
        other.focus_in()
        pump(0.05)
        ctl.write(b"four\xff\nfive")
        ctl.close_input()
        status, out, err = ctl.finish()
        # The last commit may still be on its way when vestrelctl has gone.
        wait_until(lambda: len(other.commits) >= 2, what="line 6")
        self.assertEqual(other.commits, [", two", ", five"])
        self.assertEqual(self.field.commits, ["one"])
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err.splitlines(), [
            "vestrelctl: line 3: typed 0 of 7 code points, then stopped: no "
            "field has focus, or its client turned the input method off "
            "(code 3)",
            "vestrelctl: line 5 cannot be typed: byte 6 is a NUL, not valid "
            "UTF-8, or a noncharacter",
            "vestrelctl: 2 of 6 lines did not arrive whole"])

    def test_daemon_going_away_ends_it(self):
        ctl = Ctl(self.env, ["type", "--lines"])
        ctl.write("one\n")
        wait_until(lambda: self.field.commits == ["one\n"])
        self.session.stop_daemon()
        status, _, err = ctl.finish()
        self.assertEqual(status, 4)
        self.assertEqual(err, "vestrelctl: fcitx5 left the session bus")


if __name__ == "__main__":
    unittest.main()
