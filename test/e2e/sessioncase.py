# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Base class of the end-to-end tests: each test runs its own sessions and
must leave no process of its own behind."""

import subprocess
import unittest

from vestrel_harness import (Companion, FrontendApp, Session,
                             become_subreaper, leftover_children, wait_until)

become_subreaper()


class SessionCase(unittest.TestCase):
    def setUp(self):
        # Cleanups run last-in first-out: this one runs after every other.
        self.addCleanup(self._assert_nothing_left)

    def _assert_nothing_left(self):
        self.assertEqual(leftover_children(), [], "processes left behind")

    def start_session(self, **options):
        """A started ``Session`` that ends with the test."""
        session = Session(**options)
        session.__enter__()
        self.addCleanup(session.stop)
        return session

    def companion(self, session):
        companion = Companion(session.bus_address)
        self.addCleanup(companion.close)
        return companion

    def frontend_app(self, session, program="xed"):
        app = FrontendApp(session.bus_address, program)
        self.addCleanup(app.close)
        return app

    @staticmethod
    def focus(field, companion):
        """Gives ``field`` focus; returns the focus number the companion is
        told for it."""
        since = len(companion.focus)
        field.focus_in()
        return companion.wait_focus(since)[0]

    def run_program(self, session, argv, timeout=20.0):
        """Runs a program of ``session`` (a companion) to its end while the
        test side goes on handling its fields' signals, as applications
        answer the daemon; returns (status, stdout lines, stderr)."""
        program = subprocess.Popen(
            argv, env=session.app_env(), stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True)
        self.addCleanup(program.kill)
        wait_until(lambda: program.poll() is not None, timeout,
                   what=f"the end of {argv[0]}")
        out, err = program.communicate()
        return program.returncode, out.splitlines(), err
