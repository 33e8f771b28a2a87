# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Base class of the end-to-end tests: each test runs its own sessions and
must leave no process of its own behind."""

import unittest

from vestrel_harness import (Companion, FrontendApp, Session,
                             become_subreaper, leftover_children)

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
