# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""vestrelctl serve lending vestrel.Vestrel to typers run meanwhile, into a
GTK 3 field under Xvfb: a paced Commit cut by a typer goes on with what it
had not delivered, and its client sees one job. A focus that moved ends
the job as the addon ends it; a name another program takes is not lent."""

import os
import unittest
from itertools import product

from ctlprocess import VESTRELCTL, Ctl, rpc
from routechecks import X11Case
from texts import MIXED
from typercase import LINKS, Run
from vestrel_harness import Companion, GtkFieldApp, pump, wait_until

# Long enough to outlast a crowd of typers: some 35 chunks 40 ms apart.
CHUNK = 3
PAUSE_MS = 40
TYPED = "<ёж 猫 👍🏽>"

# The typers a dictation runs beside: vestrelctl's own, and xdotool through
# the link of the same name.
TYPERS = {
    "vestrelctl type": lambda *args: [VESTRELCTL, "type", *args],
    "xdotool type": lambda *args: [os.path.join(LINKS, "xdotool"), "type",
                                   *args],
}


class ServeTurnsTest(X11Case):
    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session()
        self.app = GtkFieldApp(self.session, "xed")
        self.addCleanup(self.app.quit)
        self.app.wait_ready()
        self.serve = Ctl(self.session.app_env(), ["serve"])
        self.addCleanup(self.serve.kill)
        # Answered once serve owns the name, so that Focus reaches it.
        self.ask(0, "CueOff")
        self.app.focus(1)
        self.number = wait_until(self.focus_told, what="Focus")[-1]["number"]

    def focus_told(self):
        return [m["params"] for m in self.serve.messages()
                if m.get("method") == "Focus"]

    def ask(self, id, method, **params):
        self.serve.write(rpc(id, method, **params))
        return self.serve.wait_message(
            lambda m: m.get("id") == id and "method" not in m,
            what=f"response {id}")

    def dictate(self, id=1):
        """Sends the paced Commit of MIXED; returns its request id."""
        self.serve.write(rpc(id, "Commit", number=self.number, text=MIXED,
                             chunk=CHUNK, pause_ms=PAUSE_MS))
        return id

    def job_end(self, id):
        """The result of request ``id`` and every Committed of its job,
        once the job has ended."""
        result = self.serve.wait_message(
            lambda m: m.get("id") == id and "method" not in m,
            what=f"response {id}")["result"]
        self.assertEqual(result["code"], 1, result)
        self.serve.wait_message(
            lambda m: m.get("method") == "Committed" and
            m["params"]["code"] != 1, timeout=30, what="the job's end")
        committed = [m["params"] for m in self.serve.messages()
                     if m.get("method") == "Committed"]
        return result, committed

    def assert_one_whole_job(self, id):
        """The client saw one job that delivered all of MIXED, its counts
        growing; returns the counts it was told."""
        result, committed = self.job_end(id)
        self.assertEqual([(c["job"], c["total"]) for c in committed],
                         [(result["job"], len(MIXED))] * len(committed))
        self.assertEqual([c["code"] for c in committed],
                         [1] * (len(committed) - 1) + [0])
        counts = [result["delivered"]] + [c["delivered"] for c in committed]
        self.assertEqual(counts, sorted(set(counts)), "counts must grow")
        self.assertEqual(counts[-1], len(MIXED))
        return counts

    def shown(self):
        return self.app.text(1)

    def typer(self, argv):
        return Run(self.session, argv, b"")

    def wait_dictation_under_way(self):
        wait_until(lambda: len(self.shown() or "") >= 2 * CHUNK,
                   what="the dictation under way")

    def assert_placed(self, words, counts):
        """The field holds MIXED with each of ``words`` once, each between
        two of its chunks the client was told of: nothing lost, nothing
        doubled."""
        shown = self.shown()
        rest = shown
        for word in words:
            self.assertEqual(shown.count(word), 1, shown)
            cut = rest.index(word)
            self.assertIn(cut, counts, shown)
            rest = rest[:cut] + rest[cut + len(word):]
        self.assertEqual(rest.encode(), MIXED.encode())
        self.assertEqual(self.app.state["fields"][1], "")

    def test_a_typer_before_and_during_the_job(self):
        for order, (name, argv) in product(("before", "during"),
                                           TYPERS.items()):
            with self.subTest(order=order, typer=name):
                self.serve.lines.clear()
                self.app.command("clear")
                self.app.wait_state(lambda s: s["fields"] == ["", ""])
                if order == "before":
                    # Paced, so that it still holds the name when the
                    # Commit comes.
                    run = self.typer(argv("--delay", "30", "--", TYPED))
                    wait_until(self.shown, what="the typer under way")
                    id = self.dictate(f"{order} {name}")
                else:
                    id = self.dictate(f"{order} {name}")
                    self.wait_dictation_under_way()
                    run = self.typer(argv("--", TYPED))
                self.assertEqual(run.finish(), (0, ""))
                counts = self.assert_one_whole_job(id)
                self.app.wait_state(lambda s: len(s["fields"][0]) ==
                                    len(MIXED) + len(TYPED))
                # Before the job the typer's text comes first; during it,
                # between two chunks.
                self.assert_placed([TYPED], [0] if order == "before"
                                   else counts[:-1])

    def test_a_crowd_of_typers_during_the_job(self):
        id = self.dictate()
        self.wait_dictation_under_way()
        words = [f"<{n}{n}{n}>" for n in range(5)]
        kinds = list(TYPERS.values())
        # Paced, so that they overlap: each waits its turn behind another.
        crowd = [self.typer(kinds[n % 2]("--delay", "20", "--", word))
                 for n, word in enumerate(words)]
        for run in crowd:
            self.assertEqual(run.finish(), (0, ""))
        counts = self.assert_one_whole_job(id)
        self.app.wait_state(lambda s: len(s["fields"][0]) ==
                            len(MIXED) + sum(map(len, words)))
        landed = sorted(words, key=self.shown().index)
        # Between two chunks, or after the last where a slow one came late.
        self.assert_placed(landed, counts)

    def test_focus_moved_while_the_name_was_lent(self):
        id = self.dictate()
        self.wait_dictation_under_way()
        # Slow, so that it still holds the name when the focus has moved.
        digits = "0123456789" * 2
        run = self.typer(TYPERS["xdotool type"]("--delay", "60", "--",
                                                digits))
        wait_until(lambda: "0" in self.shown(), what="the typer under way")
        self.app.focus(2)
        # The typer's own rest is refused there too.
        self.assertEqual(run.finish()[0], 1)
        result, committed = self.job_end(id)
        end = committed[-1]
        self.assertEqual(end["code"], 2, committed)
        self.assertEqual(end["job"], result["job"])
        # Told the focus it missed, before the end.
        moved = self.focus_told()[-1]
        self.assertNotEqual(moved["number"], self.number)
        self.assertTrue(moved["live"])
        messages = self.serve.messages()
        self.assertLess(messages.index({"jsonrpc": "2.0", "method": "Focus",
                                        "params": moved}),
                        messages.index({"jsonrpc": "2.0",
                                        "method": "Committed",
                                        "params": end}))
        pump(3 * PAUSE_MS / 1000)
        # Nothing of the rest went into the other field.
        self.assertEqual(self.app.state["fields"][1], "")
        shown = self.shown()
        cut = shown.index("0")
        self.assertEqual(shown[:cut].encode(),
                         MIXED[:end["delivered"]].encode())
        self.assertTrue(digits.startswith(shown[cut:]), shown)

    def test_name_taken_by_another_program_is_not_lent(self):
        id = self.dictate()
        self.wait_dictation_under_way()
        holder = Companion(self.session.bus_address, take_over=True)
        self.addCleanup(holder.close)
        result, committed = self.job_end(id)
        end = committed[-1]
        self.assertEqual(end["code"], 5, committed)
        self.assertEqual(end["job"], result["job"])
        self.assertLess(end["delivered"], len(MIXED))
        # A typer is refused while the other program holds the name.
        for argv in TYPERS.values():
            status, output = self.typer(argv("--", TYPED)).finish()
            self.assertEqual(status, 3, output)
            self.assertIn("vestrel.Vestrel is held by ", output)
        pump(3 * PAUSE_MS / 1000)
        self.assertEqual(self.shown().encode(),
                         MIXED[:end["delivered"]].encode())
        error = self.ask(2, "Context")["error"]
        self.assertEqual(error["code"], -32000)
        self.assertIn("vestrel.Vestrel is held by ", error["message"])


if __name__ == "__main__":
    unittest.main()
