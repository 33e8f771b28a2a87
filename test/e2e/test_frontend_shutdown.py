# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A cue shown when the daemon quits leaves the client's own panel."""

import unittest

from sessioncase import SessionCase
from vestrel_harness import capability, wait_until

PANEL_FIELD = capability.EDITOR | capability.CLIENT_SIDE_INPUT_PANEL
EMPTY_PANEL = {"preedit": "", "aux_up": "", "aux_down": "", "candidates": []}


class FrontendShutdownTest(SessionCase):
    def test_cue_cleared_from_client_panel_when_daemon_stops(self):
        session = self.start_session(show_im_info=False)
        owner = self.companion(session)
        field = self.frontend_app(session).field(PANEL_FIELD)
        self.focus(field, owner)
        self.assertEqual(owner.cue("Говорите", "…слушаю"), 0)
        wait_until(lambda: field.panels and
                   field.panels[-1]["aux_up"] == "Говорите")
        self.assertEqual(session.stop_daemon(), 0)
        # The bus outlives the daemon: what it sent before leaving arrives.
        try:
            wait_until(lambda: field.panels[-1] == EMPTY_PANEL)
        except TimeoutError:
            self.fail(f"the client's panel still shows {field.panels[-1]}")
        self.assertEqual(session.log.messages("строка у курсора: ")[-1],
                         "строка у курсора: снята, причина 6")


if __name__ == "__main__":
    unittest.main()
