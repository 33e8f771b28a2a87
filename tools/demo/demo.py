# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A scripted session with vestrelctl in a private desktop session.

It starts a private bus and fcitx5 with the addon from the build tree, opens
a sample text field of the program "xed" through Fcitx5's D-Bus frontend
(the protocol of the GTK and Qt input-method modules), and then plays a
short session with vestrelctl, printing what the field received after
each step. With --gtk it uses a real GTK 3 window under Xvfb instead and
saves a screenshot of it at the end.

Run through scripts/demo, which installs and builds first.
"""

import argparse
import shlex
import os
import subprocess
import sys
import time

from vestrel_harness import capability
from vestrel_harness.frontend import FrontendApp
from vestrel_harness.gtkapp import GtkFieldApp
from vestrel_harness.session import Session
from vestrel_harness.waiting import pump

SCRIPT = [
    ("What field has focus?", ["context"]),
    ("Dictated text, four code points every 120 ms:",
     ["commit", "--chunk", "4", "--pause", "120",
      "Привет! Dictation arrives in steady chunks 👍."]),
    ("A text expansion, at once:", ["commit", " See you tomorow"]),
    ("Can it still be taken back?", ["undo-check"]),
    ("Take it back, with the spelling fixed:",
     ["undo", " See you tomorow", " See you tomorrow!"]),
    ("A cue in the input panel for 1.5 s:",
     ["cue", "listening…", "", "ru/en", "--hold", "1500"]),
]


class SampleField:
    """The D-Bus frontend field: a buffer and the panels it was shown."""

    def __init__(self, session):
        app = FrontendApp(session.bus_address, "xed")
        self.field = app.field(capability.EDITOR |
                               capability.CLIENT_SIDE_INPUT_PANEL)
        self.field.focus_in()
        pump(0.2)

    def text(self):
        return self.field.text

    def panel(self):
        shown = [p for p in self.field.panels if p["aux_up"] or p["preedit"]]
        return shown[-1] if shown else None


class GtkField:
    """The real GTK window's text view."""

    def __init__(self, session):
        self.app = GtkFieldApp(session)
        self.app.wait_ready()
        self.app.focus(1)

    def text(self):
        return self.app.text(1)

    def panel(self):
        return None


def run_step(vestrelctl, env, args, during=None):
    """Runs vestrelctl while the session's own clients go on being served;
    its progress bar and messages go to the terminal. ``during`` runs once,
    0.7 s into the step, if the step lasts that long."""
    child = subprocess.Popen([vestrelctl] + args, env=env,
                             stdout=subprocess.PIPE, text=True)
    started = time.monotonic()
    while child.poll() is None:
        pump(0.02)
        if during and time.monotonic() - started > 0.7:
            during()
            during = None
    output = child.stdout.read()
    pump(0.2)
    return child.returncode, output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="CMake build tree")
    parser.add_argument("--gtk", metavar="SCREENSHOT",
                        help="use a GTK window under Xvfb and save a "
                             "screenshot of it to this PNG file")
    options = parser.parse_args()
    os.environ["VESTREL_BUILD_DIR"] = os.path.abspath(options.build)
    if options.gtk:
        options.gtk = os.path.abspath(options.gtk)
    vestrelctl = os.path.join(options.build, "tools", "vestrelctl",
                              "vestrelctl")

    with Session(x11=bool(options.gtk), show_im_info=False) as session:
        field = GtkField(session) if options.gtk else SampleField(session)
        print("== a private session: bus", session.bus_address)
        print("== fcitx5 with vestrel, and a field of \"xed\" "
              f"({'a GTK 3 text view' if options.gtk else 'D-Bus frontend'})")
        for title, args in SCRIPT:
            print(f"\n# {title}\n$ vestrelctl {shlex.join(args)}", flush=True)
            # The screenshot shows the text and, while it is up, the cue.
            during = None
            if options.gtk and args[0] == "cue":
                during = lambda: subprocess.run(  # noqa: E731
                    ["import", "-window", "root", options.gtk],
                    env=session.app_env(), check=True)
            status, output = run_step(vestrelctl, session.app_env(), args,
                                      during)
            sys.stdout.write(output)
            if status != 0:
                print(f"(exit status {status})")
            print(f"field: {field.text()!r}")
            if args[0] == "cue" and field.panel():
                panel = field.panel()
                print(f"panel shown to the field: aux-up "
                      f"{panel['aux_up']!r}, aux-down {panel['aux_down']!r}")
        if options.gtk:
            print(f"\nscreenshot, taken while the cue was up: {options.gtk}")
        print("\n== log of the addon:")
        for line in session.log.messages():
            print("  " + line)
    print("== session ended; nothing left running")


if __name__ == "__main__":
    main()
