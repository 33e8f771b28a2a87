# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""vestrelctl doctor on a healthy session and on broken ones: the real
daemon, a field of Fcitx5's D-Bus frontend, xterm under Xvfb, and sway for
Wayland."""

import os
import signal
import unittest

from ctlprocess import FieldCase, run_ctl
from sessioncase import SessionCase
from vestrel_harness import Companion, pump
from vestrel_harness.wayland_session import WaylandSession
from vestrel_harness.xserver import focus_window
from vestrel_harness.xterm import XIM_ADDONS, XtermReader

IM_VARIABLES = {"GTK_IM_MODULE": "fcitx", "QT_IM_MODULE": "fcitx",
                "XMODIFIERS": "@im=fcitx"}


def end_xterm(xterm):
    """Ends xterm's program, after which xterm exits by itself. xterm may
    exit before it reaps the program, which then is this process's to reap
    (the tests' process is a subreaper)."""
    if xterm.process.poll() is not None:
        return
    with open(f"/proc/{xterm.pid}/task/{xterm.pid}/children") as children:
        programs = [int(pid) for pid in children.read().split()]
    for pid in programs:
        os.kill(pid, signal.SIGTERM)
    xterm.process.wait(5)
    for pid in programs:
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass  # xterm reaped it


def verdicts(out):
    """The check names with their verdicts, e.g. ("ok", "fcitx5")."""
    return [(line[:4].strip(), line[6:].split(":", 1)[0])
            for line in out.splitlines()]


class DoctorTest(FieldCase):
    def doctor(self, **env):
        environment = self.session.app_env(**IM_VARIABLES)
        environment.update(env)
        for name in [name for name, value in env.items() if value is None]:
            del environment[name]
        return run_ctl(environment, ["doctor"])

    def test_healthy_session(self):
        status, out, err = self.doctor(DISPLAY=":99")
        self.assertEqual((status, err), (0, ""), out)
        self.assertEqual(verdicts(out), [
            ("ok", "session bus"), ("ok", "fcitx5"), ("ok", "vestrel addon"),
            ("ok", "vestrel.Vestrel"), ("ok", "GTK_IM_MODULE"),
            ("ok", "QT_IM_MODULE"), ("ok", "XMODIFIERS"),
            ("ok", "input contexts"), ("ok", "focused field")])
        lines = out.splitlines()
        self.assertEqual(lines[1], f"ok    fcitx5: "
                         f"{lines[1].split()[2]} (pid "
                         f"{self.session.daemon_pid}, fcitx5)")
        self.assertEqual(lines[-2],
                         "ok    input contexts: by frontend: dbus (gedit)")
        self.assertRegex(lines[-1], r"^ok    focused field: focus number "
                         r"\d+, program gedit, frontend dbus, kinds \(none\)")

    def test_unset_gtk_module_is_only_a_preference(self):
        # GTK reaches fcitx5 through its module unasked: no failure.
        status, out, err = self.doctor(DISPLAY=":99", GTK_IM_MODULE=None)
        self.assertEqual((status, err), (0, ""), out)
        self.assertIn("note  GTK_IM_MODULE: not set: GTK applications use "
                      "fcitx5's GTK module by themselves", out)

    def test_broken_sessions(self):
        cases = [
            ("IM variables of another input method",
             dict(GTK_IM_MODULE="ibus", QT_IM_MODULE=None, DISPLAY=":99",
                  XMODIFIERS="@im=ibus"),
             [("FAIL", "GTK_IM_MODULE"), ("FAIL", "QT_IM_MODULE"),
              ("FAIL", "XMODIFIERS")],
             "FAIL  GTK_IM_MODULE: is \"ibus\", so GTK applications talk to "
             "another input method; fix: set GTK_IM_MODULE=fcitx"),
            ("no session bus",
             dict(DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus"),
             [("FAIL", "session bus")],
             "FAIL  session bus: cannot connect to unix:path=/nonexistent/bus"
             " (No such file or directory); fix: run vestrelctl inside your "
             "desktop session"),
        ]
        for name, env, failures, line in cases:
            with self.subTest(name):
                status, out, err = self.doctor(**env)
                self.assertEqual(status, 1)
                self.assertRegex(err, r"^vestrelctl: \d+ of \d+ checks found "
                                      r"something wrong$")
                found = [v for v in verdicts(out) if v[0] == "FAIL"]
                self.assertEqual(found, failures, out)
                self.assertIn(line, out)

    def test_no_field_and_the_name_held(self):
        self.field.focus_out()
        pump(0.05)
        status, out, _ = self.doctor()
        self.assertEqual(status, 1)
        self.assertIn("FAIL  focused field: no field can be reached now", out)
        self.assertIn("fix: click into a text field", out)
        # Someone else's companion is worth knowing, not wrong.
        holder = Companion(self.session.bus_address)
        self.addCleanup(holder.close)
        self.field.focus_in()
        status, out, _ = self.doctor()
        self.assertEqual(status, 0, out)
        self.assertIn(f"note  vestrel.Vestrel: held by ", out)
        self.assertIn(f"(pid {os.getpid()}, ", out)
        self.assertIn("note  focused field: not checked while another "
                      "program holds vestrel.Vestrel", out)

    def test_no_daemon(self):
        self.session.stop_daemon()
        status, out, _ = self.doctor()
        self.assertEqual(status, 1)
        self.assertIn("FAIL  fcitx5: nobody owns org.fcitx.Fcitx5 on this "
                      "bus; fix: start it with `fcitx5 -d`", out)
        self.assertNotIn("focused field", out)


class DoctorX11Test(SessionCase):
    def test_focused_program_with_other_variables(self):
        session = self.start_session(x11=True, extra_addons=XIM_ADDONS)
        env = session.app_env(**IM_VARIABLES)
        # An xterm that asks for another input method has the X focus, and
        # fcitx5 never hears of it.
        ibus = session.spawn(["xterm", "-e", "sleep", "600"],
                             env=dict(env, XMODIFIERS="@im=ibus"))
        self.addCleanup(end_xterm, ibus)
        focus_window(session, ibus.pid)
        status, out, _ = run_ctl(env, ["doctor"])
        self.assertEqual(status, 1, out)
        self.assertIn("note  input contexts: no program has reached fcitx5 "
                      "since it started", out)
        self.assertRegex(out, r"FAIL  focused field: no field can be reached "
                         r"now \(focus number \d+\): the window with the X "
                         r"input focus belongs to xterm \(pid "
                         + str(ibus.pid) + r"\), started with other "
                         r"input-method variables than this shell: "
                         r'XMODIFIERS="@im=ibus" \(here "@im=fcitx"\); '
                         r"fix: start xterm again with this shell's "
                         r"variables")
        end_xterm(ibus)
        # An xterm on fcitx5's XIM server is served.
        xterm = XtermReader(session)
        self.addCleanup(xterm.quit)
        xterm.wait_ready()
        status, out, _ = run_ctl(env, ["doctor"])
        self.assertEqual(status, 0, out)
        self.assertIn("ok    input contexts: by frontend: xim (xterm)", out)
        self.assertRegex(out, r"ok    focused field: focus number \d+, "
                         r"program xterm, frontend xim")


class DoctorWaylandTest(SessionCase):
    def test_compositor_and_fcitx5_frontends(self):
        session = WaylandSession("sway")
        session.__enter__()
        self.addCleanup(session.stop)
        env = session.app_env(**IM_VARIABLES)
        status, out, _ = run_ctl(env, ["doctor"])
        self.assertIn("ok    Wayland: wayland-", out)
        self.assertIn("fcitx5 is connected to the compositor through its "
                      "Wayland frontend", out)
        # The compositor's socket gone (a stale WAYLAND_DISPLAY).
        env["WAYLAND_DISPLAY"] = "wayland-stale"
        status, out, _ = run_ctl(env, ["doctor"])
        self.assertEqual(status, 1)
        self.assertIn("FAIL  Wayland: WAYLAND_DISPLAY is wayland-stale but ",
                      out)
        # fcitx5 not connected to this compositor.
        session.stop_daemon()
        plain = self.start_session()
        env = plain.app_env(WAYLAND_DISPLAY=session.wayland_display,
                            XDG_RUNTIME_DIR=env["XDG_RUNTIME_DIR"],
                            **IM_VARIABLES)
        status, out, _ = run_ctl(env, ["doctor"])
        self.assertEqual(status, 1)
        self.assertIn("FAIL  Wayland: " + session.wayland_display +
                      "; fcitx5 is not connected to the compositor", out)


if __name__ == "__main__":
    unittest.main()
