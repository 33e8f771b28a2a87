# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Bindings generated from the interface file by gdbus-codegen work: a C
companion built on them owns the name, reads Context and commits into a
real field of the real daemon."""

import os
import unittest

from sessioncase import SessionCase
from texts import MIXED
from vestrel_harness import build_dir, pump, wait_until

CLIENT = os.path.join(build_dir(), "test", "e2e", "bindings",
                      "vestrel-bindings-client")


class GeneratedBindingsTest(SessionCase):
    def setUp(self):
        super().setUp()
        self.session = self.start_session()
        self.field = self.frontend_app(self.session, "xed").field()
        self.field.focus_in()

    def run_client(self, text):
        return self.run_program(self.session, [CLIENT, text])

    def test_client_on_generated_code_commits_into_the_field(self):
        status, lines, err = self.run_client(MIXED)
        self.assertEqual(status, 0, err)
        self.assertRegex(lines[0], r"^context number=[1-9][0-9]* reachable=1 "
                         r"kinds= program=xed frontend=dbus position=start$")
        self.assertEqual(lines[1],
                         f"commit code=0 job=0 delivered={len(MIXED)}")
        wait_until(lambda: self.field.text == MIXED,
                   what="the text in the field")
        self.assertEqual(self.field.commits, [MIXED])

    def test_client_refused_the_name_commits_nothing(self):
        self.companion(self.session)
        status, lines, err = self.run_client("nothing")
        self.assertEqual((status, lines), (1, []))
        self.assertEqual(err, "vestrel-bindings-client: vestrel.Vestrel is "
                         "held by another program\n")
        pump(0.2)
        self.assertEqual(self.field.commits, [])


if __name__ == "__main__":
    unittest.main()
