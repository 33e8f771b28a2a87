# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""vestrelctl processes taking turns with vestrel.Vestrel: a dictation
(`type --lines`, a dotool session) lends the name to a typer run once and
carries on when it is back; a paced line cut by the change goes on with
what it had not delivered. Nothing is lost or doubled, and a name another
program holds is still refused."""

import unittest

from ctlprocess import Ctl, FieldCase, rpc
from vestrel_harness import Companion, pump, wait_until

DICTATION = "a" * 30


def typer(env, *args):
    """``vestrelctl xdotool ARGS``, a typer run once as a dictation tool or
    a picker runs it, started with its standard input closed."""
    ctl = Ctl(env, ["xdotool", *args])
    ctl.close_input()
    return ctl


class NameTurnsTest(FieldCase):
    def dictation(self, *options):
        """``type --lines`` with a 30 ms pace, standing by for lines."""
        ctl = Ctl(self.env, ["type", "--lines", "--delay", "30", *options])
        self.addCleanup(ctl.kill)
        return ctl

    def typed(self):
        return "".join(self.field.commits)

    def test_typer_during_a_paced_line_takes_its_turn(self):
        dictation = self.dictation()
        dictation.write(DICTATION + "\n")
        wait_until(lambda: len(self.typed()) >= 5, what="the line under way")
        self.assertEqual(typer(self.env, "type", "XYZ").finish(),
                         (0, "", ""))
        wait_until(lambda: self.typed().count("a") == len(DICTATION),
                   what="the rest of the line")
        dictation.write("next\n")
        wait_until(lambda: self.typed().endswith("next\n"),
                   what="the next line")
        dictation.close_input()
        self.assertEqual(dictation.finish(), (0, "", ""))
        # The typer's text went in whole between two characters of the
        # line, and the line went on from where it was cut.
        typed = self.typed()
        cut = typed.index("XYZ")
        self.assertEqual(typed[:cut] + typed[cut + 3:],
                         DICTATION + "\nnext\n")
        self.assertGreaterEqual(cut, 5)

    def test_focus_moved_during_a_lent_turn_ends_the_line(self):
        dictation = self.dictation()
        dictation.write(DICTATION + "\n")
        wait_until(lambda: len(self.typed()) >= 5, what="the line under way")
        # Slow, so that it still holds the name when the focus moves.
        run = typer(self.env, "type", "--delay", "60", "0123456789")
        wait_until(lambda: "0" in self.typed(), what="the typer under way")
        other = self.app.field()
        self.field.focus_out()
        other.focus_in()
        self.assertEqual(run.finish()[0], 1)
        dictation.write("next\n")
        wait_until(lambda: "".join(other.commits).endswith("next\n"),
                   what="the next line, in the field focused now")
        dictation.close_input()
        status, _, error = dictation.finish()
        self.assertEqual(status, 1, error)
        self.assertIn("focus", error)
        # The rest of the cut line went nowhere: not into the other field.
        self.assertEqual("".join(other.commits), "next\n")
        typed = self.typed()
        cut = typed.index("0")
        self.assertEqual(typed[:cut], "a" * cut)
        self.assertTrue("0123456789".startswith(typed[cut:]), typed)

    def test_dictation_started_behind_a_typer_waits_for_it(self):
        first = typer(self.env, "type", "--delay", "60", "abcdefgh")
        wait_until(lambda: len(self.typed()) >= 1, what="the typer under way")
        dictation = self.dictation()
        dictation.write("line\n")
        self.assertEqual(first.finish(), (0, "", ""))
        wait_until(lambda: self.typed().endswith("line\n"),
                   what="the dictation's line")
        dictation.close_input()
        self.assertEqual(dictation.finish(), (0, "", ""))
        self.assertEqual(self.typed(), "abcdefghline\n")

    def test_a_crowd_of_typers_around_one_dictation(self):
        dictation = self.dictation()
        dictation.write(DICTATION + "\n")
        wait_until(lambda: len(self.typed()) >= 3, what="the line under way")
        # Paced, so that they overlap: each waits its turn behind another.
        words = [f"<{n}{n}{n}>" for n in range(5)]
        crowd = [typer(self.env, "type", "--delay", "20", word)
                 for word in words]
        for ctl in crowd:
            self.assertEqual(ctl.finish(), (0, "", ""))
        wait_until(lambda: self.typed().count("a") == len(DICTATION),
                   what="the rest of the line")
        dictation.close_input()
        self.assertEqual(dictation.finish(), (0, "", ""))
        typed = self.typed()
        for word in words:
            self.assertEqual(typed.count(word), 1, typed)
            typed = typed.replace(word, "")
        self.assertEqual(typed, DICTATION + "\n")

    def test_dotool_session_lends_the_name_too(self):
        session = Ctl(self.env, ["dotool"])
        self.addCleanup(session.kill)
        session.write("typedelay 30\ntype " + DICTATION + "\n")
        wait_until(lambda: len(self.typed()) >= 5, what="the line under way")
        self.assertEqual(typer(self.env, "type", "XYZ").finish(),
                         (0, "", ""))
        session.write("type !\n")
        wait_until(lambda: self.typed().endswith("!"), what="the next line")
        session.close_input()
        self.assertEqual(session.finish(), (0, "", ""))
        self.assertEqual(self.typed().replace("XYZ", ""), DICTATION + "!")

    def test_serve_lends_the_name_between_requests(self):
        serve = Ctl(self.env, ["serve"])
        self.addCleanup(serve.kill)

        def ask(id, **params):
            serve.write(rpc(id, "Commit", **params))
            return serve.wait_message(lambda m: m.get("id") == id,
                                      what=f"response {id}")["result"]
        self.assertEqual(ask(1, text="one ")["code"], 0)
        self.assertEqual(typer(self.env, "type", "two ").finish(),
                         (0, "", ""))
        self.assertEqual(ask(2, text="three")["code"], 0)
        wait_until(lambda: self.typed() == "one two three",
                   what="the three texts")
        serve.close_input()
        self.assertEqual(serve.finish()[0], 0)

    def test_name_held_by_another_program_is_refused(self):
        holder = Companion(self.session.bus_address)
        self.addCleanup(holder.close)
        for args in (["xdotool", "type", "x"], ["type", "x"],
                     ["type", "--lines"], ["dotool"], ["serve"]):
            with self.subTest(args=args):
                ctl = Ctl(self.env, args)
                ctl.close_input()
                status, _, err = ctl.finish()
                self.assertEqual(status, 3, err)
                self.assertIn("vestrel.Vestrel is held by ", err)
        pump(0.1)
        self.assertEqual(self.field.commits, [])


if __name__ == "__main__":
    unittest.main()
