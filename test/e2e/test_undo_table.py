# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The programs of the undo table under X, each measured: fifty undos of
mixed text in a row, byte for byte (``undorounds``). xed, which bookworm
lacks, by the GTK 3 widgets it is built on (and GTK 4's), under its name.
"""

import unittest

from routechecks import X11Case
from undorounds import UndoRounds
from vestrel_harness.fieldapps import TimedGtkFieldApp


class XedWidgetCase(X11Case):
    """gtk_field.py under the name xed, one empty field focused; a row
    gives ``gtk`` and ``field`` (1 the TextView, 2 the Entry)."""
    gtk = None
    field = None

    def setUp(self):
        super().setUp()
        self.session = self.start_x11_session()
        self.owner = self.companion(self.session)
        self.app = TimedGtkFieldApp(self.session, "xed", gtk=self.gtk)
        self.addCleanup(self.app.quit)
        self.app.wait_ready()
        self.app.focus(self.field)

    def read(self):
        return self.app.text(self.field)

    def wait_read(self, text):
        """What the field holds once it is ``text``, or after a while."""
        try:
            self.app.wait_state(lambda s: s["fields"][self.field - 1] ==
                                text)
        except TimeoutError:
            pass  # the comparison tells what the field holds
        return self.read()


# (test name, GTK version, field): the program table, one row a widget.
_PROGRAMS = [
    ("XedGtk3TextViewTest", 3, 1),
    ("XedGtk3EntryTest", 3, 2),
    ("XedGtk4TextViewTest", 4, 1),
    ("XedGtk4EntryTest", 4, 2),
]
globals().update(
    (name, type(name, (UndoRounds, XedWidgetCase),
                {"__module__": __name__, "gtk": gtk, "field": field}))
    for name, gtk, field in _PROGRAMS)

if __name__ == "__main__":
    unittest.main()
