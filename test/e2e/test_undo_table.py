# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The programs of the undo table under X, each measured: fifty undos of
mixed text in a row, byte for byte (``undorounds``). Debian's editors,
their document read back through the primary selection; and xed, which bookworm
lacks, by the GTK 3 widgets it is built on (and GTK 4's), under its name.
"""

import unittest

from routechecks import X11Case
from undorounds import UndoRounds
from vestrel_harness import wait_until
from vestrel_harness.editor_app import EditorApp
from vestrel_harness.fieldapps import TimedGtkFieldApp
from vestrel_harness.processes import CannotRun


class ProgramCase(X11Case):
    """A program with one empty field focused; a row gives ``start()``
    (a handle with ``quit``) and ``read()``."""

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session()
        self.owner = self.companion(self.session)
        try:
            self.program = self.start()
        except CannotRun as reason:
            self.skipTest(str(reason))
        self.addCleanup(self.program.quit)

    def wait_read(self, text):
        """What the field holds once it is ``text``, or after a while."""
        seen = []
        try:
            wait_until(lambda: seen.append(self.read()) or seen[-1] == text)
        except TimeoutError:
            pass  # the comparison tells what the field holds
        return seen[-1]


class EditorRow:
    argv = None
    name = None

    def start(self):
        return EditorApp(self.session, self.argv, self.name)

    def read(self):
        return self.program.read()


class WidgetRow:
    """GTK's field 1 is a TextView, 2 an Entry (``gtk_field``)."""
    gtk = None
    field = None

    def start(self):
        app = TimedGtkFieldApp(self.session, "xed", gtk=self.gtk)
        app.wait_ready()
        app.focus(self.field)
        return app

    def read(self):
        return self.program.text(self.field)


# (test name, kind, its attributes)
_PROGRAMS = [
    ("GeditTest", EditorRow, {"argv": ["gedit", "--standalone"],
                              "name": "gedit"}),
    ("MousepadTest", EditorRow, {"argv": ["mousepad"], "name": "mousepad"}),
    ("XedGtk3TextViewTest", WidgetRow, {"gtk": 3, "field": 1}),
    ("XedGtk3EntryTest", WidgetRow, {"gtk": 3, "field": 2}),
    ("XedGtk4TextViewTest", WidgetRow, {"gtk": 4, "field": 1}),
    ("XedGtk4EntryTest", WidgetRow, {"gtk": 4, "field": 2}),
]
globals().update(
    (name, type(name, (UndoRounds, kind, ProgramCase),
                dict(attributes, __module__=__name__)))
    for name, kind, attributes in _PROGRAMS)

if __name__ == "__main__":
    unittest.main()
