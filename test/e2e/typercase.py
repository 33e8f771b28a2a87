# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""What the typers' end-to-end tests share: vestrelctl under the
keystroke typers' names, through the links of the build tree, with the
command lines real tools run. Where the real typer works (xdotool with
ASCII under X) it types the same command lines into the same field, and
both must leave the same bytes. The real wtype drops characters on sway
with fcitx5 running ("Hllo, world" in GTK, "from apipe" in Firefox under
load), so there the stand-in is held to the text alone. This module holds
no test case of its own."""

import os
import shutil
import subprocess
import threading
from itertools import product

from texts import MIXED
from vestrel_harness import build_dir, wait_until
from vestrel_harness.xterm import XIM_ADDONS, XtermReader

LINKS = os.path.join(build_dir(), "tools", "vestrelctl", "typers-build")
VESTRELCTL = os.path.join(build_dir(), "tools", "vestrelctl", "vestrelctl")
# Found before the links go first on PATH.
REAL = {"xdotool": shutil.which("xdotool")}


def step(*args, stdin=b""):
    return (list(args), stdin)


# Scripts of one tool: a name, the runs in turn, and the text they leave.
XDOTOOL = [
    ("text after --", [step("type", "--clearmodifiers", "--",
                            "Hello, world")], "Hello, world"),
    ("paced, with a unit", [step("type", "--delay=20ms", "abc xyz")],
     "abc xyz"),
    ("revising dictation", [step("type", "hello wold"),
                            step("key", "BackSpace", "BackSpace"),
                            step("type", "rld")], "hello world"),
    ("revising on one command line",
     [step("type", "hello wold"),
      step("key", "BackSpace", "BackSpace", "type", "rld")], "hello world"),
    ("a pass menu's password on standard input",
     [step("type", "--clearmodifiers", "--file", "-", stdin=b"s3cret pw")],
     "s3cret pw"),
]
# A password typer's ways to fill a login form: keys between the texts, or
# a tab and a line feed in the text, which xdotool types as those keys.
XDOTOOL_LOGINS = [
    [step("type", "--", "user"), step("key", "Tab"),
     step("type", "--", "pass"), step("key", "Return")],
    [step("type", "--clearmodifiers", "user\tpass\n")],
]
# Only the stand-in types these as they are: the real xdotool garbles
# text beyond ASCII.
XDOTOOL_OWN = [
    ("mixed scripts and emoji", [step("type", "--", MIXED)], MIXED),
    ("arguments one after the other", [step("type", "Привет", " ", "мир")],
     "Привет мир"),
]
YDOTOOL = [
    ("1.x: revising with key codes",
     [step("type", "hello wold"),
      step("key", "14:1", "14:0", "14:1", "14:0"),
      step("type", "--key-delay", "15", "rld")], "hello world"),
    ("0.1.8: a wait, then keys by name",
     [step("type", "--delay", "20", "hello wold"),
      step("key", "backspace", "backspace"), step("type", "rld")],
     "hello world"),
]
DOTOOL = [
    ("a dictation session on standard input",
     [step(stdin="typedelay 12\ntype hello wold\nkey backspace backspace\n"
                 "frobnicate\ntype rld\n".encode())], "hello world"),
]
WTYPE = [
    ("text", [step("Hello, world")], "Hello, world"),
    ("paced, after --", [step("-d", "15", "--", "-abc")], "-abc"),
    ("revising dictation", [step("hello wold"),
                            step("-s", "5", "-k", "backSpace", "-k",
                                 "backSpace"),
                            step("rld")], "hello world"),
    ("standard input", [step("-", stdin=b"from a pipe")], "from a pipe"),
    ("mixed scripts and emoji", [step(MIXED)], MIXED),
]
# wtype's other ways to press keys, hold modifiers and wait.
WTYPE_MORE = [
    ("revising on one command line",
     [step("hello wold", "-k", "backSpace", "-k", "backSpace", "rld")],
     "hello world"),
    ("keys pressed and released",
     [step("hello wold"),
      step("-P", "BackSpace", "-p", "BackSpace", "-P", "BackSpace", "-p",
           "BackSpace", "rld")], "hello world"),
    ("a modifier held over no key", [step("-M", "shift", "-m", "shift",
                                          "abc")], "abc"),
    ("delays and sleeps", [step("-d", "10", "ab", "-s", "30", "-d", "0",
                                "cd")], "abcd"),
]
# A password typer's ways with wtype: one command line, a run for each
# step, keys pressed and released, a tab and a line feed in the text, and
# the same on standard input.
WTYPE_LOGINS = [
    [step("user", "-k", "Tab", "pass", "-k", "Return")],
    [step("user"), step("-k", "tab"), step("pass"), step("-k", "return")],
    [step("user", "-P", "Tab", "-p", "Tab", "pass", "-P", "Return", "-p",
          "Return")],
    [step("user\tpass\n")],
    [step("-", stdin=b"user\tpass\n")],
]


class Run:
    """One typer process with its environment; its output is read while
    the test's loop goes on (the fields answer on that loop)."""

    def __init__(self, session, argv, stdin):
        env = session.app_env(PATH=LINKS + os.pathsep + os.environ["PATH"])
        self.process = subprocess.Popen(
            argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)
        self.out = []
        self.readers = [threading.Thread(target=self._read, args=(s,))
                        for s in (self.process.stdout, self.process.stderr)]
        for reader in self.readers:
            reader.start()
        self.process.stdin.write(stdin)
        self.process.stdin.close()

    def _read(self, stream):
        with stream:
            self.out.append(stream.read().decode(errors="replace"))

    def finish(self, timeout=20.0):
        wait_until(lambda: self.process.poll() is not None, timeout,
                   what=f"the end of {self.process.args}")
        for reader in self.readers:
            reader.join()
        return self.process.returncode, "".join(self.out)


def run_typer(session, argv, stdin=b""):
    """Runs a typer to its end; returns its status and its output."""
    return Run(session, argv, stdin).finish()


class TyperChecks:
    """Mixed into a route case that gives ``shown()`` (what the field
    holds), ``reset()`` (an empty field with focus), ``runs()``, the
    tools with their scripts for this target, and ``own_tool``, the typer
    of its display."""

    def typing(self, text):
        """The arguments with which ``own_tool`` types ``text``."""
        return ["type", text] if self.own_tool == "xdotool" else [text]

    def typer(self, argv, stdin=b""):
        return run_typer(self.session, argv, stdin)

    def play(self, program, script):
        for args, stdin in script:
            status, output = self.typer([program, *args], stdin)
            self.assertEqual(status, 0, f"{program} {args}: {output}")

    def check_scripts(self, tool, scripts, real=None):
        programs = [os.path.join(LINKS, tool)] + ([real] if real else [])
        for name, script, text in scripts:
            for program in programs:
                with self.subTest(program=program, script=name):
                    self.reset()
                    self.play(program, script)
                    self.wait_shown(text)

    def test_typers_command_lines(self):
        for tool, scripts, real in self.runs():
            self.check_scripts(tool, scripts, real)

    def test_the_vestrelctl_form_is_the_same(self):
        self.reset()
        self.assertEqual(self.typer([VESTRELCTL, self.own_tool,
                                     *self.typing("x")]), (0, ""))
        self.wait_shown("x")

    def test_nothing_meant_otherwise_is_typed(self):
        """A key, option or command not understood types nothing at all,
        even what came before it on the line."""
        refused = {
            "xdotool": [["type", "--bogus", "x"], ["key", "a", "return"],
                        ["frobnicate"]],
            "wtype": [["ok", "-k", "nosuch"], ["-x", "ok"], ["-M", "hyper"]],
        }[self.own_tool]
        self.reset()
        for args in refused:
            with self.subTest(args=args):
                status, output = self.typer([os.path.join(LINKS,
                                                          self.own_tool),
                                             *args])
                self.assertEqual(status, 1)
                self.assertIn("nothing was typed", output)
        # What the field shows is what a later text puts after nothing.
        self.play(os.path.join(LINKS, self.own_tool),
                  [step(*self.typing("end"))])
        self.wait_shown("end")


class FormChecks(TyperChecks):
    """A GTK application with two Entries, a login form (``app``)."""

    def reset(self):
        self.app.clear()

    def shown(self):
        return self.app.text(1)

    def check_password_typer(self, programs, scripts):
        """Each of ``scripts`` types user, Tab, pass and Return."""
        for program, script in product(programs, scripts):
            with self.subTest(program=program, script=script):
                before = self.app.activations(2)
                self.reset()
                self.play(program, script)
                self.app.wait_state(lambda s: s["fields"] == ["user", "pass"]
                                    and s["focus"] == 2,
                                    what="user in field 1, pass in field 2")
                wait_until(lambda: self.app.activations(2) == before + 1,
                           what="Return in field 2")


class X11FormChecks(FormChecks):
    """A login form under X (``app`` reporting like gtk_field.py), typed
    into by every tool that runs there; the real xdotool beside the
    stand-in where it types ASCII faithfully (``real``)."""
    own_tool = "xdotool"
    real = REAL["xdotool"]

    def runs(self):
        return [("xdotool", XDOTOOL, self.real),
                ("xdotool", XDOTOOL_OWN, None),
                ("ydotool", YDOTOOL, None), ("dotool", DOTOOL, None)]

    def test_password_typer_tabs_to_the_next_field_and_submits(self):
        own = os.path.join(LINKS, "xdotool")
        self.check_password_typer([own] + ([self.real] if self.real else []),
                                  XDOTOOL_LOGINS[:1])
        # The real xdotool types on while the toolkit moves the focus
        # after the Tab: what follows does not reliably reach field 2.
        self.check_password_typer([own], XDOTOOL_LOGINS[1:])


class PickerChecks:
    """An emoji picker under a window manager: it notes the active window,
    shows its own menu (here an xterm) and types the choice after
    activating the noted window again, all through xdotool. Mixed into an
    ``X11Case`` whose ``start_app()`` starts a form application (one that
    reports like gtk_field.py) in the session of the XIM addons and
    openbox made here."""

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session(XIM_ADDONS)
        self.session.spawn(["openbox"], env=self.session.app_env())
        self.app = self.start_app()
        self.addCleanup(self.app.quit)
        self.app.wait_ready()
        self.menu = XtermReader(self.session)
        self.addCleanup(self.menu.quit)

    def window_of(self, pid):
        status, output = run_typer(self.session, [
            REAL["xdotool"], "search", "--sync", "--onlyvisible", "--pid",
            str(pid)])
        self.assertEqual(status, 0, output)
        return output.split()[0]

    def test_choice_goes_to_the_window_noted_before_the_menu(self):
        xdotool = os.path.join(LINKS, "xdotool")
        for program, choice in ((xdotool, ":) 😀"), (REAL["xdotool"], ":)")):
            with self.subTest(program=program):
                self.app.clear()
                # The window id, printed by the real xdotool through the
                # stand-in as the picker reads it.
                status, noted = run_typer(self.session,
                                          [xdotool, "getactivewindow"])
                self.assertEqual(status, 0, noted)
                self.assertEqual(noted.split(),
                                 [self.window_of(self.app.child.pid)])
                if self.menu.child is None:
                    self.menu.wait_ready()
                # The real xdotool may warn while the window manager
                # moves the activation along; its status tells.
                menu = self.window_of(self.menu.child.pid)
                self.assertEqual(run_typer(self.session, [
                    REAL["xdotool"], "windowactivate", "--sync", menu])[0], 0)
                self.app.wait_state(lambda s: not s["active"],
                                    what="the menu over the field")
                received = len(self.menu.received)
                status, output = run_typer(self.session, [
                    program, "windowactivate", "--sync", noted.strip(),
                    "type", "--clearmodifiers", choice])
                self.assertEqual(status, 0, output)
                self.app.wait_state(lambda s: s["fields"][0] == choice,
                                    what=f"{choice!r} in field 1")
                self.assertEqual(self.menu.received[received:], b"")
