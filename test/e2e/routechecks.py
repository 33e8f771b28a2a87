# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The checks every route passes, shared by the Wayland tests
(test_wayland_*) and those of the toolkits under X (test_xim, test_gtk4,
test_qt6); this module holds no test case of its own. ``row_cases`` makes
the cases of a compositor's test module from a table of its routes.

A route's case sets up ``session`` (a Session or WaylandSession), ``owner``
(the companion) and ``number`` (the focus number of the application's
focused field), names what the daemon reports for it in ``program`` and
``frontend``, and gives ``arrivals()`` (``(time, text)`` of every
insertion the application received, on the time.monotonic clock) and
``shown()`` (the field's text).
"""

import collections
import os
import time
import unittest

from sessioncase import SessionCase
from texts import MIXED, SECRET
from vestrel_harness import input_contexts, pump, wait_until
from vestrel_harness.chromium import ChromiumFieldApp
from vestrel_harness.fieldapps import field_app_on_wayland
from vestrel_harness.panelmonitor import PanelMonitor, SignalMonitor
from vestrel_harness.processes import CannotRun
from vestrel_harness.screens import changed_box, screenshot
from vestrel_harness.wayland_session import WaylandSession

# A commit left on an unflushed Wayland connection waits for an unrelated
# event: seconds, or for ever. Delivery takes about a millisecond.
PROMPT_S = 1.0
PACE_CHUNK = 30
PACE_MS = 400
# A cue's panel holds two lines of text at least this large, in pixels.
PANEL_MIN = (40, 25)
# Each screenshot and comparison takes a tenth of a second or so.
SCREEN_S = 3.0
# On a loaded machine a nested compositor has been seen to show the bare
# desktop in two shots in a row and draw a window mapped before them only
# after: a screen is still once it has shown the same for this long, but
# for a blinking caret.
STILL_S = 1.0
STILL_WAIT_S = 15.0
# A cue, and a longer one: (text, preedit, aux_down).
CUES = (("Говорите", "…слушаю", ""),
        ("Говорите, я слушаю внимательно", "…слушаю", "🎤 rec"))


def panel_sized(box):
    """Whether a changed box (``changed_box``) is as large as a panel: a
    blinking caret is not."""
    return box is not None and box[2] >= PANEL_MIN[0] and \
        box[3] >= PANEL_MIN[1]


class RouteCase(SessionCase):
    program = None
    frontend = None
    # Whether the program is in the undo table on this route's display.
    undoable = True

    def display_name(self):
        """The display the daemon reports for the route's contexts."""
        raise NotImplementedError

    def runnable(self, start, what):
        """``start()``; the test is skipped when it finds that ``what``
        cannot run here."""
        try:
            return start()
        except CannotRun as reason:
            self.skipTest(f"{what} cannot run here: {reason}")

    def take_focus_number(self):
        self.number, reachable = self.owner.context()[:2]
        self.assertTrue(reachable, "the focused field is not reachable")

    def arrivals(self):
        raise NotImplementedError

    def shown(self):
        raise NotImplementedError

    def wait_shown(self, text, timeout=5.0):
        try:
            wait_until(lambda: self.shown() == text, timeout)
        except TimeoutError:
            self.fail(f"the field shows {self.shown()!r} after {timeout} s, "
                      f"not {text!r}")


class X11Case(RouteCase):
    def start_x11_session(self, extra_addons=()):
        return self.start_session(x11=True, extra_addons=extra_addons,
                                  show_im_info=False)

    def display_name(self):
        return "x11:" + self.session.display


class WaylandCase(RouteCase):
    def start_wayland_session(self, compositor):
        # The input method's name, shown in the panel for a second after
        # focus-in, would take the panel from a cue and show on screen.
        session = WaylandSession(compositor, show_im_info=False)
        self.runnable(session.__enter__, compositor)
        self.addCleanup(session.stop)
        return session

    def display_name(self):
        # On every Wayland route, the daemon knows no more than this.
        return "wayland:"

    def screen(self, name):
        return screenshot(self.session,
                          os.path.join(self.session.workdir, name + ".ppm"))

    def still_screen(self, timeout=STILL_WAIT_S):
        """A screenshot once the screen has shown the same for ``STILL_S``,
        but for changes smaller than a panel (a window that has just been
        mapped or activated may still be drawn)."""
        shots = [self.screen("still0")]
        changed = [time.monotonic()]

        def still_long_enough():
            shots.append(self.screen(f"still{len(shots)}"))
            if panel_sized(changed_box(shots[-2], shots[-1])):
                changed[0] = time.monotonic()
            return time.monotonic() - changed[0] >= STILL_S
        wait_until(still_long_enough, timeout, "a still screen")
        return shots[-1]

    def wait_screen(self, base, condition, what, timeout=SCREEN_S):
        """Takes screenshots until the box in which one differs from
        ``base`` satisfies ``condition``; returns that box."""
        shots = []

        def matches():
            shots.append(changed_box(base, self.screen(f"s{len(shots)}")))
            return condition(shots[-1])
        try:
            wait_until(matches, timeout)
        except TimeoutError:
            self.fail(f"the screen never showed {what}: it differed from "
                      f"before in {shots[-1:]}")
        return shots[-1]


class FieldAppCase:
    """Mixed into a ``RouteCase``: one field application
    (``fieldapps``), its field ``text_field`` focused. A case gives
    ``start_route_session()`` and ``start_app()``."""
    text_field = 1

    def setUp(self):
        super().setUp()
        self.session = self.start_route_session()
        self.owner = self.companion(self.session)
        self.app = self.runnable(self.start_app, "the application")
        self.addCleanup(self.app.quit)
        self.runnable(self.app.wait_ready, "the application")
        self.app.focus(self.text_field)
        self.take_focus_number()

    def arrivals(self):
        return self.app.timed_inserts(self.text_field)

    def shown(self):
        return self.app.text(self.text_field)


class RouteChecks:
    """Mixed into a ``RouteCase`` of one route."""

    def test_context_reports_the_route_and_the_display(self):
        number, reachable, kinds, program, frontend = \
            self.owner.context()[:5]
        self.assertEqual((number, reachable, kinds, program, frontend),
                         (self.number, True, [], self.program,
                          self.frontend))
        contexts = input_contexts(self.session.bus_address)
        self.assertEqual({c["display"] for c in contexts},
                         {self.display_name()})
        self.assertEqual([(c["program"], c["frontend"]) for c in contexts
                          if c["focus"]], [(self.program, self.frontend)])

    def test_one_piece_commit_arrives_at_once_byte_for_byte(self):
        sent = time.monotonic()
        self.assertEqual(self.owner.commit(self.number, MIXED),
                         (0, 0, len(MIXED)))
        self.wait_shown(MIXED, PROMPT_S)
        self.assertEqual([text for _, text in self.arrivals()], [MIXED])
        self.assertLess(self.arrivals()[0][0] - sent, PROMPT_S)
        self.assertEqual(self.shown().encode(), MIXED.encode())

    def test_paced_chunks_arrive_before_the_next_is_due(self):
        code, job, delivered = self.owner.commit(self.number, MIXED,
                                                 PACE_CHUNK, PACE_MS)
        # The first chunk is in before the reply; each later one just
        # before its Committed signal.
        committed = [(time.monotonic(), delivered)]
        self.assertEqual(code, 1)
        signals = []

        def next_signal():
            mine = [s for s in self.owner.committed if s[0] == job]
            return mine[len(signals)] if len(mine) > len(signals) else None
        while not signals or signals[-1][1] == 1:
            signals.append(wait_until(next_signal, 5.0,
                                      f"signal {len(signals) + 1} of job "
                                      f"{job}"))
            committed.append((time.monotonic(), signals[-1][2]))
        total = len(MIXED)
        ends = [end for _, end in committed]
        self.assertEqual(signals, [(job, 1, end, total) for end in
                                   ends[1:-1]] + [(job, 0, total, total)])
        try:
            wait_until(lambda: len(self.arrivals()) >= len(committed),
                       PACE_MS / 1000)
        except TimeoutError:
            pass  # the check below tells which chunks are missing
        # Chunk k+1 is due PACE_MS after chunk k went in: chunk k must be
        # in the application well before, not in a burst with chunk k+1.
        arrivals = self.arrivals()
        late = [(index + 1, round(arrival - went_in, 3))
                for index, ((went_in, _), (arrival, _))
                in enumerate(zip(committed, arrivals))
                if arrival - went_in >= PACE_MS / 2000]
        self.assertEqual(
            (len(arrivals), late), (len(committed), []),
            f"{len(arrivals)} of {len(committed)} chunks arrived; late "
            f"(chunk, seconds after it went in): {late}")
        received_ends, end = [], 0
        for _, text in arrivals:
            end += len(text)
            received_ends.append(end)
        self.assertEqual(received_ends, ends)
        self.wait_shown(MIXED)
        self.assertEqual(self.shown().encode(), MIXED.encode())

    def test_undo_where_the_route_names_a_table_program(self):
        # The D-Bus routes run applications named in the undo table.
        if not self.program or not self.undoable:
            # A native route names no program: the answers are those for
            # an application outside the table.
            self.assertEqual(self.owner.commit(self.number, "Hello")[0], 0)
            self.wait_shown("Hello")
            self.assertEqual(self.owner.undo_check(self.number), 2)
            self.assertEqual(self.owner.undo(self.number, "Hello", "Hi"), 2)
            # Time for a deletion or replacement made all the same to show.
            pump(0.2)
            self.assertEqual([text for _, text in self.arrivals()],
                             ["Hello"])
            self.assertEqual(self.shown(), "Hello")
            return
        # The toolkit reports the text after a commit in its own time; the
        # ticket of the next commit is taken against that report.
        self.assertEqual(self.owner.commit(self.number, "Hello ")[0], 0)
        wait_until(lambda: self.owner.context()[5] == "space",
                   what="the field's report of the first insertion")
        self.assertEqual(self.owner.commit(self.number, "wrold")[0], 0)
        self.wait_shown("Hello wrold")
        wait_until(lambda: self.owner.undo_check(self.number) == 0,
                   what="the insertion confirmed in place")
        self.assertEqual(self.owner.undo(self.number, "wrold", "world"), 0)
        self.wait_shown("Hello world", PROMPT_S)
        self.assertEqual([text for _, text in self.arrivals()],
                         ["Hello ", "wrold", "world"])
        self.assertEqual(self.owner.undo_check(self.number), 2)

    def check_cue_drawn(self, near):
        """A cue shows a panel on screen, a longer one a wider panel, and
        CueOff takes it away. ``near(box)`` tells whether a box lies where
        the field's panel belongs; None: the screen is not looked at, the
        cues are only sent."""
        if near is None:
            for cue in CUES:
                self.assertEqual(self.owner.cue(*cue), 0)
            self.assertEqual(self.owner.cue_off(), 0)
            return
        base = self.still_screen()

        def panel(box):
            return panel_sized(box) and near(box)
        self.assertEqual(self.owner.cue(*CUES[0]), 0)
        short = self.wait_screen(base, panel, "the cue's panel")
        self.assertEqual(self.owner.cue(*CUES[1]), 0)
        self.wait_screen(base, lambda box: panel(box) and box[2] > short[2],
                         "a wider panel for the longer cue")
        self.assertEqual(self.owner.cue_off(), 0)
        # Qt leaves a few pixels of the field's frame under the panel's
        # corner unrepainted: nothing of a panel's size may be left.
        self.wait_screen(base, lambda box: not panel_sized(box),
                         "no panel left after CueOff")


SECRET_TEST = "test_password_field_is_secret_and_gets_text_in_one_piece"
MULTI_LINE_TEST = "test_return_starts_a_new_line_in_a_multi_line_field"
KEY_TESTS = ("test_backspace_deletes_one_character_before_the_cursor",
             MULTI_LINE_TEST,
             "test_tab_moves_focus_out_of_a_single_line_field",
             "test_ctrl_a_then_backspace_empties_the_field",
             "test_text_committed_after_keys_lands_after_them")
# Why GTK 3's password field goes unflagged on the native routes.
GTK3_HIDDEN_ENTRY = ("GTK 3 tells text-input-v3 of a password field only by "
                     "its input purpose, which an Entry hidden with "
                     "set_visibility(False) does not set")


class ToolkitPanelChecks:
    """Mixed into a ``RouteCase`` on the D-Bus route, where the toolkit's
    module draws the panel itself; ``cue_near`` as ``check_cue_drawn``'s
    ``near`` for the case's first field."""

    def test_cue_reaches_the_toolkit_and_is_drawn(self):
        monitor = PanelMonitor(self.session.bus_address)
        self.addCleanup(monitor.close)
        self.check_cue_drawn(self.cue_near)
        # The monitor may see the last update a moment after the screen.
        wait_until(lambda: len(monitor.panels) >= 3, what="three panels")
        self.assertEqual(
            [(p["aux_up"], p["preedit"], p["aux_down"])
             for p in monitor.panels], list(CUES) + [("", "", "")])


class SecretFieldChecks:
    """Mixed into a ``FieldAppCase`` whose application's field
    ``secret_field`` is one the toolkit flags as a password field; the
    daemon reports it with the kinds ``secret_kinds``."""
    secret_field = 2
    secret_kinds = ["password"]

    def test_password_field_is_secret_and_gets_text_in_one_piece(self):
        self.app.focus(self.secret_field)

        def secret_context():
            context = self.owner.context()
            return context if context[2] == self.secret_kinds else None
        # The toolkit may send the field's hints just after its focus-in.
        number, reachable = wait_until(secret_context,
                                       what="the field's secret kinds")[:2]
        self.assertTrue(reachable)
        self.assertEqual(self.owner.around(), (number, "unknown", "unknown"))
        # Asked for chunks, it still goes in at once.
        self.assertEqual(self.owner.commit(number, SECRET, 2, 20),
                         (0, 0, len(SECRET)))
        wait_until(lambda: self.app.text(self.secret_field) == SECRET,
                   what="the secret in the password field")
        self.assertEqual(self.app.inserts(self.secret_field), [SECRET])
        self.assertEqual(self.app.text(self.secret_field).encode(),
                         SECRET.encode())
        self.assertEqual(self.session.log.messages("Commit:"),
                         [f"Commit: номер {number}, код 0"])
        log = self.session.log.text()
        self.assertEqual([word for word in SECRET.split() if word in log],
                         [])


class KeyChecks:
    """Mixed into a case with ``owner`` and ``app``, a field application
    whose field ``single_line`` holds one line and ``multi_line`` many.

    ``modifiers`` is False on a route that drops them, where a chord with
    one is refused (code 7) and nothing reaches the field.
    """
    single_line = 2
    multi_line = 1
    modifiers = True

    def focus_field(self, field):
        self.app.focus(field)
        number, reachable = self.owner.context()[:2]
        self.assertTrue(reachable, f"field {field} is not reachable")
        return number

    def field_holds(self, field, text):
        try:
            wait_until(lambda: self.app.text(field) == text, 5.0)
        except TimeoutError:
            self.fail(f"field {field} holds {self.app.text(field)!r}, not "
                      f"{text!r}")

    def typed(self, field, text):
        """Focuses ``field``, commits ``text`` and waits until it is
        shown; returns the focus number."""
        number = self.focus_field(field)
        self.assertEqual(self.owner.commit(number, text)[0], 0)
        self.field_holds(field, text)
        return number

    def test_backspace_deletes_one_character_before_the_cursor(self):
        number = self.typed(self.single_line, "abc")
        self.assertEqual(self.owner.key(number, "BackSpace"), (0, 1))
        self.field_holds(self.single_line, "ab")

    def test_return_starts_a_new_line_in_a_multi_line_field(self):
        number = self.typed(self.multi_line, "one")
        self.assertEqual(self.owner.key(number, "Return"), (0, 1))
        self.field_holds(self.multi_line, "one\n")

    def test_tab_moves_focus_out_of_a_single_line_field(self):
        number = self.focus_field(self.single_line)
        since = len(self.owner.focus)
        self.assertEqual(self.owner.key(number, "Tab"), (0, 1))
        # Out of the field: to another field (a new number) or to none.
        wait_until(lambda: any(signal != (number, True) for signal in
                               self.owner.focus[since:]),
                   what="a Focus signal for the focus out of the field")
        # The application reports a focus that went to no field when asked.
        self.app.command("state")
        self.app.wait_state(lambda s: s["focus"] != self.single_line,
                            what="the focus out of the field")
        self.assertEqual(self.app.text(self.single_line), "")

    def test_ctrl_a_then_backspace_empties_the_field(self):
        number = self.typed(self.single_line, "Hello world")
        if not self.modifiers:
            self.assertEqual(self.owner.key(number, "ctrl+a BackSpace"),
                             (7, 0))
            # Keys keep their order: had the refused ones gone as "a" and
            # BackSpace, this one would take the "d" away on top.
            self.assertEqual(self.owner.key(number, "BackSpace"), (0, 1))
            self.field_holds(self.single_line, "Hello worl")
            return
        self.assertEqual(self.owner.key(number, "ctrl+a BackSpace"), (0, 2))
        self.field_holds(self.single_line, "")

    def test_text_committed_after_keys_lands_after_them(self):
        number = self.typed(self.single_line, "abc")
        self.assertEqual(self.owner.key(number, "BackSpace BackSpace"),
                         (0, 2))
        # The toolkit puts a forwarded key back into its own event queue but
        # applies a commit at once: text committed right after the reply
        # can land first, so the companion waits for the keys' effect.
        self.field_holds(self.single_line, "a")
        self.assertEqual(self.owner.commit(number, "xy")[0], 0)
        self.field_holds(self.single_line, "axy")


class LostKeyChecks:
    """Mixed into a ``FieldAppCase`` of a route whose toolkit drops the
    keys forwarded to it: the daemon sends them to the toolkit's module,
    and nothing happens."""

    def test_forwarded_keys_do_not_reach_the_field(self):
        monitor = SignalMonitor(self.session.bus_address, "ForwardKey")
        self.addCleanup(monitor.close)
        self.app.focus(2)
        number = self.owner.context()[0]
        self.assertEqual(self.owner.commit(number, "abc")[0], 0)
        wait_until(lambda: self.app.text(2) == "abc",
                   what="the text in field 2")
        since = len(self.owner.focus)
        self.assertEqual(self.owner.key(number, "BackSpace Tab"), (0, 2))
        # (keysym, state, release) of each, on their way to the module.
        wait_until(lambda: len(monitor.signals) == 4,
                   what="the keys forwarded to the module")
        self.assertEqual([tuple(int(v) for v in args)
                          for _, args in monitor.signals],
                         [(0xff08, 0, 0), (0xff08, 0, 1), (0xff09, 0, 0),
                          (0xff09, 0, 1)])
        # Time for the keys to show, had the module taken them.
        pump(0.5)
        self.app.command("state")
        self.app.wait_state(lambda s: s["fields"][1] == "abc" and
                            s["focus"] == 2, what="field 2 unchanged")
        self.assertEqual(self.owner.focus[since:], [])


class ScreenPanelChecks:
    """Mixed into a ``RouteCase`` on a native route whose compositor shows
    the daemon's own panel; ``cue_near(box)`` as for
    ``ToolkitPanelChecks``."""

    def test_cue_is_drawn_by_the_compositor(self):
        self.check_cue_drawn(self.cue_near)


# One application route of a compositor: ``toolkit`` ("gtk3", "gtk4",
# "qt5", "qt6", or "chromium" with the form page of CHROMIUM_FIELDS) on
# ``route`` ("native" or "dbus") as ``app_name``; what the
# daemon reports for it (``program``, ``frontend``, ``secret_kinds`` of its
# password field, or why the route does not flag it); ``cue``: "screen"
# (the compositor draws the daemon's panel), "toolkit" (the module draws
# it beside the field), "toolkit window" (the module draws it in a window
# of its own, which the compositor places where it likes and which may
# take the activation from the application's: only what the module is
# sent is checked) or why it is never on screen; ``keys``: "keys"
# (forwarded keys arrive, chords included), "lost" (the toolkit's module
# drops forwarded keys) or ``{key check: why it does not hold}`` for the
# keys that vanish on the way; ``more_text_fields``: fields besides the
# first that the text checks are run on too, each in a case of its own.
Row = collections.namedtuple(
    "Row", "toolkit route app_name program frontend secret_kinds cue keys "
    "more_text_fields", defaults=((),))
# Chromium's page as the field applications' fields: the multi-line one
# first, then the single-line one, then the password field.
CHROMIUM_FIELDS = ("textarea", "input", "password")
# The route checks of the text itself, run on each of ``more_text_fields``.
TEXT_TESTS = ("test_one_piece_commit_arrives_at_once_byte_for_byte",
              "test_paced_chunks_arrive_before_the_next_is_due")


# The toolkits' modules (the D-Bus route) on a compositor that lets them
# draw their panels: the same on every one. The programs are in the undo
# table on Wayland; Qt marks a password field as sensitive data, too.
# GTK 4's module shows its panel in a window of its own, which the
# compositor puts at a corner of the output or the application's window,
# at times activating it; it drops forwarded keys.
MODULE_ROWS = {
    "gtk3": Row("gtk3", "dbus", "kate", "kate", "dbus", ["password"],
                "toolkit", "keys"),
    "gtk4": Row("gtk4", "dbus", "kate", "kate", "dbus", ["password"],
                "toolkit window", "lost"),
    "qt5": Row("qt5", "dbus", "Telegram", "Telegram", "dbus",
               ["password", "sensitive"], "toolkit", "keys"),
    "qt6": Row("qt6", "dbus", "Telegram", "Telegram", "dbus",
               ["password", "sensitive"], "toolkit", "keys"),
}


class _RowCase(FieldAppCase, WaylandCase):
    compositor = None
    row = None

    def start_route_session(self):
        return self.start_wayland_session(self.compositor)

    def display_name(self):
        # The daemon, without its X addon, puts the contexts of GNOME
        # Shell's IBus client in no focus group.
        if self.compositor == "gnome-shell":
            return ""
        return super().display_name()

    def start_app(self):
        if self.row.toolkit == "chromium":
            return ChromiumFieldApp(self.session, CHROMIUM_FIELDS)
        return field_app_on_wayland(self.session, self.row.toolkit,
                                    self.row.route, self.row.app_name,
                                    password_entry=True)


def _skipped(why):
    """A test skipped before its case sets anything up."""
    @unittest.skip(why)
    def test(self):
        pass
    return test


def row_cases(module, compositor, rows, cue_near):
    """One test case class per row of ``rows`` on ``compositor``, each
    with the route checks, the password field's, the keys' and the cue's,
    named as "Gtk3NativeTest" in the test module ``module``, and one with
    the text checks for each of the row's ``more_text_fields``, named as
    "ChromiumNativeField2Test"; ``cue_near(box)`` as for
    ``ToolkitPanelChecks``. Returns ``{name: class}`` for the module's
    globals."""
    cases = {}
    for row in rows:
        route = {"__module__": module, "compositor": compositor, "row": row,
                 "program": row.program, "frontend": row.frontend}
        prefix = f"{row.toolkit.capitalize()}{row.route.capitalize()}"
        for field in row.more_text_fields:
            name = f"{prefix}Field{field}Test"
            cases[name] = type(name, (_RowCase,), dict(
                route, text_field=field, **{
                    test: getattr(RouteChecks, test) for test in TEXT_TESTS}))
        cue = {"screen": ScreenPanelChecks, "toolkit": ToolkitPanelChecks,
               "toolkit window": ToolkitPanelChecks}.get(row.cue)
        keys = LostKeyChecks if row.keys == "lost" else KeyChecks
        gaps = row.keys if isinstance(row.keys, dict) else {}
        bases = (RouteChecks, SecretFieldChecks, keys) + \
            ((cue,) if cue else ()) + (_RowCase,)
        name = f"{prefix}Test"
        attributes = dict(
            route, secret_kinds=row.secret_kinds,
            cue_near=None if row.cue == "toolkit window" else
            staticmethod(cue_near))
        if not cue:
            attributes["test_cue"] = _skipped(row.cue)
        if isinstance(row.secret_kinds, str):
            attributes[SECRET_TEST] = _skipped(row.secret_kinds)
        attributes.update((test, _skipped(why)) for test, why in
                          gaps.items())
        if row.toolkit == "chromium":
            attributes["secret_field"] = \
                CHROMIUM_FIELDS.index("password") + 1
        if row.toolkit.startswith("qt"):
            # Field 1 is the QLineEdit; field 2 is the password field
            # here, not the QPlainTextEdit.
            attributes["single_line"] = 1
            attributes[MULTI_LINE_TEST] = _skipped(
                "the Qt application's second field is its password field "
                "here; Qt's multi-line field takes Return under X11 and on "
                "sway")
        cases[name] = type(name, bases, attributes)
    return cases
