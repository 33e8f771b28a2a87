# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A real GTK 3 or GTK 4 application with two text fields, driven by a
test.

Run with Debian's /usr/bin/python3 under an X display (or a Wayland
compositor), GTK_IM_MODULE=fcitx and the session's bus. Arguments: the
program name (default "xed"), set before GTK starts, so it is what the
input-method module reports, then any of "password", which makes the Entry
a password field (under GTK 4 a PasswordEntry), "gtk4", which runs the
same window on GTK 4, and "form", which makes field 1 an Entry too, as in
a login form: Tab goes from field 1 to field 2.

Field 1 is a TextView (an Entry in a form), field 2 an Entry. At start a button has focus, not
a field: the input-method module creates the fields' input contexts at
once, and a field focused right then can lose its focus in the daemon again
when the module's X message that names the context's display arrives after
its FocusIn. Every message on stdout is one JSON object on one line:

    {"event": "insert", "field": F, "text": T}
    {"event": "delete", "field": F, "start": S, "end": E}
    {"event": "activate", "field": F}
    {"event": "state", "fields": [T1, T2], "cursors": [C1, C2],
     "focus": F, "active": BOOL}

"state" follows every change and every focus change; "focus" is 0 while
neither field has it, "active" tells whether the window has keyboard
focus. An Entry is activated by Return. Commands on stdin, one a line:
"focus 0" (the button), "focus 1", "focus 2", "clear" (empties both
fields), "state", "quit".
"""

import json
import sys

import gi

OPTIONS = sys.argv[2:]
GTK4 = "gtk4" in OPTIONS
FORM = "form" in OPTIONS
gi.require_version("Gtk", "4.0" if GTK4 else "3.0")
from gi.repository import GLib  # noqa: E402

GLib.set_prgname(sys.argv[1] if len(sys.argv) > 1 else "xed")

from gi.repository import Gtk  # noqa: E402


def send(**message):
    sys.stdout.write(json.dumps(message, ensure_ascii=False) + "\n")
    sys.stdout.flush()


class TwoFields:
    def __init__(self, password, loop):
        self.loop = loop
        self.window = Gtk.Window(title="vestrel e2e")
        self.window.set_default_size(600, 300)
        self.button = Gtk.Button(label="start")
        self.view = Gtk.TextView()
        self.login = Gtk.Entry() if FORM else None
        self.entry = Gtk.PasswordEntry() if password and GTK4 else \
            Gtk.Entry()
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=8)
        first = self.login or self.view
        for widget in (self.button, first, self.entry):
            grows = widget is self.view
            if GTK4:
                widget.set_vexpand(grows)
                box.append(widget)
            else:
                box.pack_start(widget, grows, grows, 0)
        if GTK4:
            self.window.set_child(box)
            # GTK 4 emits an Entry's text signals on its inner text widget.
            self.editable = self.entry.get_delegate()
            self.first_editable = self.login.get_delegate() if FORM else None
            self.window.connect_after("notify::focus-widget", self.report)
        else:
            self.entry.set_visibility(not password)
            self.window.add(box)
            self.editable = self.entry
            self.first_editable = self.login
            for widget in (first, self.entry):
                widget.connect_after("focus-in-event", self.report)

        buffer = self.view.get_buffer()
        buffer.connect("insert-text", self.on_view_insert)
        buffer.connect("delete-range", self.on_view_delete)
        buffer.connect_after("changed", self.report)
        buffer.connect_after("notify::cursor-position", self.report)
        self.editable.connect("insert-text", self.on_entry_insert, 2)
        self.editable.connect("delete-text", self.on_entry_delete, 2)
        self.entry.connect_after("changed", self.report)
        self.entry.connect("activate", self.on_activate, 2)
        if FORM:
            self.first_editable.connect("insert-text", self.on_entry_insert,
                                        1)
            self.first_editable.connect("delete-text", self.on_entry_delete,
                                        1)
            self.login.connect_after("changed", self.report)
            self.login.connect("activate", self.on_activate, 1)
        self.window.connect_after("notify::is-active", self.report)
        self.window.connect("destroy", lambda *_: loop.quit())
        GLib.io_add_watch(sys.stdin.fileno(), GLib.PRIORITY_DEFAULT,
                          GLib.IO_IN | GLib.IO_HUP, self.on_command)

        if not GTK4:
            self.window.show_all()
        self.button.grab_focus()
        # No window manager: present() sets the X input focus itself.
        self.window.present()

    def texts(self):
        buffer = self.view.get_buffer()
        first = self.login.get_text() if FORM else \
            buffer.get_text(buffer.get_start_iter(), buffer.get_end_iter(),
                            True)
        return [first, self.entry.get_text()]

    def cursors(self):
        first = self.first_editable.get_position() if FORM else \
            self.view.get_buffer().props.cursor_position
        return [first, self.editable.get_position()]

    def focus(self):
        first = self.first_editable if FORM else self.view
        return 1 if first.is_focus() else 2 if self.editable.is_focus() \
            else 0

    def report(self, *_):
        send(event="state", fields=self.texts(), cursors=self.cursors(),
             focus=self.focus(), active=self.window.is_active())
        return False

    def on_view_insert(self, buffer, where, text, length):
        send(event="insert", field=1, text=text)

    def on_view_delete(self, buffer, start, end):
        send(event="delete", field=1, start=start.get_offset(),
             end=end.get_offset())

    def on_entry_insert(self, editable, text, length, position, field):
        send(event="insert", field=field, text=text)

    def on_entry_delete(self, editable, start, end, field):
        send(event="delete", field=field, start=start, end=end)

    def on_activate(self, entry, field):
        send(event="activate", field=field)

    def clear(self):
        if FORM:
            self.login.set_text("")
        else:
            self.view.get_buffer().set_text("")
        self.entry.set_text("")

    def on_command(self, fd, condition):
        line = sys.stdin.readline()
        if not line or line.strip() == "quit":
            self.loop.quit()
            return False
        words = line.split()
        if words[:1] == ["focus"]:
            widgets = {"0": self.button, "1": self.login or self.view,
                       "2": self.entry}
            widgets[words[1]].grab_focus()
        elif words == ["clear"]:
            self.clear()
        self.report()
        return True


if __name__ == "__main__":
    main_loop = GLib.MainLoop()
    TwoFields("password" in OPTIONS, main_loop)
    main_loop.run()
