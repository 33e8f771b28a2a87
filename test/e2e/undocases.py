# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The cases of the undo table's programs, each measured on a display by
``undorounds``: under X, or on a Wayland compositor through the toolkit's
module. A widget of a field application (``fieldapps``) under a
program's name, read back from the application's own reports; or a real
editor of Debian, its document read back over AT-SPI, no key pressed.
``undo_cases`` makes a display's cases from the table below."""

from routechecks import WaylandCase, X11Case
from undorounds import UndoRounds
from vestrel_harness import wait_until
from vestrel_harness.editor_app import EditorApp
from vestrel_harness.fieldapps import TimedGtkFieldApp, field_app_on_wayland
from vestrel_harness.processes import CannotRun

X11 = "x11"
WAYLAND = ("sway", "kwin", "mutter")


class _ProgramCase:
    """Mixed into an ``X11Case`` or a ``WaylandCase``; a row gives
    ``program`` and ``start_program()``, which starts it with one empty
    field focused."""
    compositor = None

    def setUp(self):
        super().setUp()
        if self.compositor:
            self.session = self.start_wayland_session(self.compositor)
        else:
            self.session = self.start_x11_session()
        self.owner = self.companion(self.session)
        self.start_program()


class _WidgetRow:
    """``toolkit`` ("gtk3", "gtk4"; "qt5", "qt6" on Wayland) and ``field``
    (GTK: 1 the TextView, 2 the Entry; Qt: 1 the QLineEdit, 2 the
    QPlainTextEdit)."""
    toolkit = None
    field = None

    def start_program(self):
        if self.compositor:
            self.app = field_app_on_wayland(self.session, self.toolkit,
                                            "dbus", self.program)
        else:
            self.app = TimedGtkFieldApp(self.session, self.program,
                                        gtk=int(self.toolkit[-1]))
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


class _EditorRow:
    """``argv``, an editor that opens one empty document."""
    argv = None

    def start_program(self):
        try:
            self.editor = EditorApp(self.session, self.argv, self.program)
        except CannotRun as reason:
            self.skipTest(str(reason))
        self.addCleanup(self.editor.quit)

    def read(self):
        return self.editor.read()

    def wait_read(self, text):
        """What the document holds once it is ``text``, or after a while."""
        seen = []
        try:
            wait_until(lambda: seen.append(self.read()) or seen[-1] == text)
        except TimeoutError:
            pass  # the comparison tells what the document holds
        return seen[-1]


def program_case(module, name, display, row, **attributes):
    """The fifty-undo case ``name`` of a ``row`` (``WIDGET`` or
    ``EDITOR``) on ``display`` (``X11`` or a compositor of
    ``WaylandSession``)."""
    attributes.update(__module__=module, compositor=None if display == X11
                      else display)
    base = X11Case if display == X11 else WaylandCase
    return type(name, (UndoRounds, row, _ProgramCase, base), attributes)


WIDGET = _WidgetRow
EDITOR = _EditorRow
# (name, displays, row, its attributes): the programs of the undo table,
# each where it is in the table. xed, which bookworm lacks, by the GTK
# widgets it is built on, under its name.
PROGRAMS = [
    ("XedGtk3TextView", (X11,) + WAYLAND, WIDGET,
     {"toolkit": "gtk3", "field": 1, "program": "xed"}),
    ("XedGtk3Entry", (X11,) + WAYLAND, WIDGET,
     {"toolkit": "gtk3", "field": 2, "program": "xed"}),
    ("XedGtk4TextView", (X11,) + WAYLAND, WIDGET,
     {"toolkit": "gtk4", "field": 1, "program": "xed"}),
    ("XedGtk4Entry", (X11,) + WAYLAND, WIDGET,
     {"toolkit": "gtk4", "field": 2, "program": "xed"}),
    ("Gedit", (X11,) + WAYLAND, EDITOR,
     {"argv": ["gedit", "--standalone"], "program": "gedit"}),
]


def undo_cases(module, display):
    """``{name: case}`` of the programs of the table on ``display``, for
    the test module ``module``'s globals."""
    return {name + "Test": program_case(module, name + "Test", display, row,
                                        **attributes)
            for name, displays, row, attributes in PROGRAMS
            if display in displays}
