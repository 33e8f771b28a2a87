# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Cues reach a client that draws its own input panel, and give way to
the daemon's own use of that panel."""

import unittest

from sessioncase import SessionCase
from vestrel_harness import (capability, focused_context, pump,
                             switch_input_method, wait_until)

PANEL_FIELD = capability.EDITOR | capability.CLIENT_SIDE_INPUT_PANEL


def panel(up="", pre="", down=""):
    return {"preedit": pre, "aux_up": up, "aux_down": down, "candidates": []}


class FrontendCueTest(SessionCase):
    def cue_session(self, **options):
        # The daemon's input-method name in aux-up, shown for a second
        # after start-up, would refuse a cue: it is tested on its own.
        options.setdefault("show_im_info", False)
        session = self.start_session(**options)
        owner = self.companion(session)
        field = self.frontend_app(session).field(PANEL_FIELD)
        return session, owner, field, self.focus(field, owner)

    def wait_panel(self, field, expected, timeout=5.0):
        try:
            wait_until(lambda: field.panels and field.panels[-1] == expected,
                       timeout)
        except TimeoutError:
            self.fail(f"the client's panel shows {field.panels[-1:]}, not "
                      f"{expected}")

    def cue_lines(self, session):
        return session.log.messages("строка у курсора: ")

    def test_cue_shows_in_client_panel_until_off_or_commit(self):
        # On X the frontend keeps the client's own panel only when told to.
        cases = [
            ("no X display", {}),
            ("X display, client-side panel kept",
             {"x11": True,
              "daemon_env": {"FCITX_X11_USE_CLIENT_SIDE_UI": "1"}}),
        ]
        for name, options in cases:
            with self.subTest(name):
                session, owner, field, number = self.cue_session(**options)
                self.assertEqual(owner.cue("Говорите", "…слушаю", "🎤 rec"),
                                 0)
                self.wait_panel(field, panel("Говорите", "…слушаю", "🎤 rec"))
                self.assertEqual(owner.cue_off(), 0)
                self.wait_panel(field, panel())

                self.assertEqual(owner.cue("", "черновик"), 0)
                self.wait_panel(field, panel(pre="черновик"))
                self.assertEqual(owner.commit(number, "готово")[0], 0)
                self.wait_panel(field, panel())
                wait_until(lambda: field.text == "готово")
                self.assertEqual(self.cue_lines(session), [
                    "строка у курсора: показана",
                    "строка у курсора: снята, причина 1",
                    "строка у курсора: показана",
                    "строка у курсора: снята, причина 3",
                ])
                session.stop()

    def test_cue_goes_by_itself(self):
        session, owner, field, _ = self.cue_session()
        self.assertEqual(owner.cue("3 s"), 0)
        self.wait_panel(field, panel("3 s"))
        seen = len(self.cue_lines(session))
        self.wait_panel(field, panel())
        self.assertEqual(session.log.wait_next("строка у курсора: ", seen),
                         "строка у курсора: снята, причина 2")

    def test_x_session_without_client_panel_gets_no_panel_updates(self):
        # The context joins the X display's focus group, and the frontend
        # drops its client-side panel flag: the daemon draws the cue itself.
        session, owner, field, _ = self.cue_session(x11=True)
        context = focused_context(session.bus_address)
        self.assertEqual(context["uuid"], field.uuid.hex())
        self.assertEqual(context["display"], "x11:" + session.display)
        self.assertFalse(context["flags"] & capability.CLIENT_SIDE_INPUT_PANEL)
        self.assertEqual(owner.cue("на экране"), 0)
        session.log.wait_for("строка у курсора: показана")
        pump(0.2)
        self.assertEqual(field.panels, [])

    def test_input_method_name_takes_the_panel_from_the_cue(self):
        # With the daemon's defaults, switching the input method resets the
        # panel and shows the method's name in aux-up for a second.
        session, owner, field, _ = self.cue_session(
            input_methods=("keyboard-us", "keyboard-ru"), show_im_info=True)
        switch_input_method(session.bus_address, "keyboard-ru")
        self.wait_panel(field, panel("ru"))
        self.assertEqual(owner.cue("подсказка", "черновик"), 4)
        self.wait_panel(field, panel(), timeout=10)
        self.assertEqual(owner.cue("подсказка", "черновик"), 0)
        self.wait_panel(field, panel("подсказка", "черновик"))

        switch_input_method(session.bus_address, "keyboard-us")
        self.wait_panel(field, panel("en"))
        self.assertEqual(owner.cue("подсказка", "черновик"), 4)
        # Well within the name's second: a write of the cue would show.
        pump(0.1)
        self.assertEqual(field.panels[-1], panel("en"))
        self.assertEqual(self.cue_lines(session), [
            "строка у курсора: отказ, код 4",
            "строка у курсора: показана",
            "строка у курсора: снята, причина 8",
            "строка у курсора: отказ, код 4",
        ])

if __name__ == "__main__":
    unittest.main()
