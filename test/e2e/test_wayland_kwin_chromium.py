# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into Chromium's form page (a <textarea>, an <input> and a
password <input>) under KWin, natively: Chromium's text-input-v3 (what
``--enable-wayland-ime`` speaks unless told another version) to
input-method-v1, with fcitx5 as KWin's input method. KWin draws the
daemon's panel beside the caret. Under strace, Chromium is seen to reach
the page's loopback server and nothing else."""

import os
import unittest

from routechecks import (CHROMIUM_FIELDS, KEY_TESTS, Row, WaylandCase,
                         row_cases)
from test_wayland_kwin import cue_near
from vestrel_harness import pump
from vestrel_harness.chromium import ChromiumFieldApp
from vestrel_harness.nettrace import ip_contacts

# As for GTK on text-input-v3, KWin turns a forwarded keysym into a key of
# its own: BackSpace and Return arrive, Tab and chords do nothing.
_KEY_GAP = ("KWin 5.27 gives Chromium on text-input-v3 no Tab and no "
            "chord forwarded over input-method-v1")
KEY_GAPS = {KEY_TESTS[2]: _KEY_GAP, KEY_TESTS[3]: _KEY_GAP}
# The protocol does not name the application; the password input gets the
# password kind, not the sensitive one. The text checks run on the
# <textarea> (field 1) and the <input> (field 2).
ROWS = [Row("chromium", "native", "chromium", "", "wayland", ["password"],
            "screen", KEY_GAPS, more_text_fields=(2,))]

globals().update(row_cases(__name__, "kwin", ROWS, cue_near))

# Under strace Chromium starts several times slower.
TRACED_START_S = 60.0
# A fresh profile's background work (updates, metrics, safe browsing
# lists) starts within seconds of the first page.
IDLE_S = 10.0


class ChromiumLoopbackTest(WaylandCase):
    def test_chromium_reaches_the_page_server_and_nothing_else(self):
        self.session = self.start_wayland_session("kwin")
        trace = os.path.join(self.session.workdir, "chromium.strace")
        app = self.runnable(lambda: ChromiumFieldApp(
            self.session, CHROMIUM_FIELDS, trace), "Chromium")
        self.addCleanup(app.quit)
        self.runnable(lambda: app.wait_ready(TRACED_START_S), "Chromium")
        pump(IDLE_S)
        app.quit()
        loopback, outside = ip_contacts(trace)
        self.assertEqual(outside, set())
        # The record holds the page's own traffic: it saw the connections.
        self.assertIn(app.server_address, loopback)

if __name__ == "__main__":
    unittest.main()
