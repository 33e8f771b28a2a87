# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A real Qt 5 or Qt 6 application with two text fields, driven by a test.

Run with Debian's /usr/bin/python3 (python3-pyqt5, python3-pyqt6),
QT_IM_MODULE=fcitx and the session's bus, on any Qt platform
(QT_QPA_PLATFORM=wayland or xcb). Arguments: the application name
(default "Telegram"), then any of "password", which makes field 2 a
password field (a QLineEdit in echo mode Password), and "qt6", which runs
the same window on Qt 6. Qt's fcitx module reports the name of the
executable as the program, which the handles (``fieldapps``) make this
name.

Field 1 is a QLineEdit, field 2 a QPlainTextEdit; a button has focus at
start. Field 1 is the single-line one because a QPlainTextEdit's Multiline
hint reaches the daemon only at the module's next update after the
focus-in (the first insertion, say), which the daemon takes for a new
focus. Every message on stdout is one JSON object on one line, as
gtk_field.py writes them:

    {"event": "insert", "field": F, "text": T}
    {"event": "delete", "field": F, "start": S, "end": E}
    {"event": "state", "fields": [T1, T2], "cursors": [C1, C2],
     "focus": F, "active": BOOL}

"insert" and "delete" are what the input method asked for (the commit and
the replaced range of a QInputMethodEvent), in code points; "state"
follows every change and every focus change. Commands on stdin, one a
line: "focus 0" (the button), "focus 1", "focus 2", "state", "quit".
"""

import importlib
import json
import sys

OPTIONS = sys.argv[2:]
QT6 = "qt6" in OPTIONS
_QT = "PyQt6" if QT6 else "PyQt5"
QSocketNotifier = importlib.import_module(_QT + ".QtCore").QSocketNotifier
_widgets = importlib.import_module(_QT + ".QtWidgets")
QApplication, QLineEdit, QPlainTextEdit, QPushButton, QVBoxLayout, \
    QWidget = (getattr(_widgets, name) for name in (
        "QApplication", "QLineEdit", "QPlainTextEdit", "QPushButton",
        "QVBoxLayout", "QWidget"))


def send(**message):
    sys.stdout.write(json.dumps(message, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def code_points(text, utf16_units):
    """Qt counts UTF-16 units; the tests count code points."""
    return len(text.encode("utf-16-le")[:2 * utf16_units]
               .decode("utf-16-le", "ignore"))


class LineField(QLineEdit):
    def content(self):
        return self.text()

    def cursor_units(self):
        return self.cursorPosition()


class TextField(QPlainTextEdit):
    def content(self):
        return self.toPlainText()

    def cursor_units(self):
        return self.textCursor().position()


def reporting(base, field):
    """``base`` reporting what the input method does to it as ``field``."""
    class Field(base):
        def cursor(self):
            return code_points(self.content(), self.cursor_units())

        def inputMethodEvent(self, event):
            if event.replacementLength():
                start = self.cursor() + event.replacementStart()
                send(event="delete", field=field, start=start,
                     end=start + event.replacementLength())
            if event.commitString():
                send(event="insert", field=field, text=event.commitString())
            super().inputMethodEvent(event)
    return Field


class TwoFields(QWidget):
    def __init__(self, password):
        super().__init__()
        self.setWindowTitle("vestrel e2e")
        self.resize(600, 300)
        self.button = QPushButton("start")
        self.fields = (reporting(LineField, 1)(),
                       reporting(LineField if password else TextField, 2)())
        if password:
            self.fields[1].setEchoMode(QLineEdit.EchoMode.Password)
        layout = QVBoxLayout(self)
        for widget in (self.button,) + self.fields:
            layout.addWidget(widget)
        for widget in self.fields:
            widget.textChanged.connect(self.report)
            widget.cursorPositionChanged.connect(self.report)
        app = QApplication.instance()
        app.focusChanged.connect(self.report)
        app.applicationStateChanged.connect(self.report)
        # Scoped enumeration names: Qt 6 knows no others.
        self.commands = QSocketNotifier(sys.stdin.fileno(),
                                        QSocketNotifier.Type.Read)
        self.commands.activated.connect(self.on_command)
        self.show()
        self.button.setFocus()

    def focus(self):
        return next((index + 1 for index, widget in enumerate(self.fields)
                     if widget.hasFocus()), 0)

    def report(self, *_):
        send(event="state", fields=[w.content() for w in self.fields],
             cursors=[w.cursor() for w in self.fields], focus=self.focus(),
             active=self.isActiveWindow())

    def on_command(self, *_):
        line = sys.stdin.readline()
        if not line or line.strip() == "quit":
            QApplication.instance().quit()
            return
        words = line.split()
        if words[:1] == ["focus"]:
            widgets = (self.button,) + self.fields
            widgets[int(words[1])].setFocus()
        self.report()


if __name__ == "__main__":
    app = QApplication(sys.argv[:1])
    app.setApplicationName(sys.argv[1] if len(sys.argv) > 1 else "Telegram")
    # A steady text cursor: screenshots then differ only where the input
    # panel is.
    app.setCursorFlashTime(0)
    window = TwoFields("password" in OPTIONS)
    sys.exit(app.exec())
