# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Insertions into weston-editor, weston's own text-input-v1 client, on
the native input-method-v1 route, with fcitx5 as weston's input method."""

import unittest

from routechecks import RouteChecks, WaylandCase
from vestrel_harness.weston_editor import ENTRY_POINT, WestonEditor


class WestonEditorTest(RouteChecks, WaylandCase):
    # The protocol does not name the application.
    program, frontend = "", "wayland"

    def setUp(self):
        super().setUp()
        self.session = self.start_wayland_session("weston")
        self.owner = self.companion(self.session)
        self.editor = WestonEditor(self.session)
        self.addCleanup(self.editor.quit)
        self.editor.wait_mapped()
        self.editor.activate()
        self.take_focus_number()

    def arrivals(self):
        return self.editor.received

    def shown(self):
        return self.editor.text

    def test_cue_is_drawn_by_weston(self):
        # The daemon's panel, an input-panel surface of weston's, hangs
        # below the entry's cursor, which is at the start of the empty
        # entry, left of and above the click.
        x, y = ENTRY_POINT
        self.check_cue_drawn(lambda box: box[0] < x and y - 60 < box[1] < y
                             + 60)


if __name__ == "__main__":
    unittest.main()
