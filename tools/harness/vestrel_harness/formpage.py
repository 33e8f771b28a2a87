# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A browser showing the form page (form_page.html), reporting like
gtk_field.py, for the browsers' handles (firefox.py, chromium.py).

The page comes from a server on the loopback interface that this process
runs in a thread; the page posts its reports there and fetches its
commands from there, so what the fields hold is read from the page
itself, byte for byte. The page's fields are named in its URL: "input",
"password" or "textarea" for each, two inputs by default.
"""

import os
import queue
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from .gtkapp import GtkFieldApp

_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                     "form_page.html")
FIELD_KINDS = ("input", "password", "textarea")
# A command the page waits for is answered empty after this long.
_COMMAND_WAIT_S = 5.0


class _FormServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, on_report):
        super().__init__(("127.0.0.1", 0), _FormHandler)
        self.on_report = on_report
        self.commands = queue.Queue()
        with open(_PAGE, "rb") as f:
            self.page = f.read()

    def handle_error(self, request, client_address):
        # The page's last request may be answered after the browser is
        # gone.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)

    def url(self, fields):
        return f"http://127.0.0.1:{self.server_address[1]}/" \
            f"?fields={','.join(fields)}"


class _FormHandler(BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path.split("?")[0] == "/":
            self._answer(200, self.server.page, "text/html; charset=utf-8")
        elif self.path == "/command":
            try:
                command = self.server.commands.get(timeout=_COMMAND_WAIT_S)
            except queue.Empty:
                self._answer(204)
                return
            self._answer(200, command.encode(), "text/plain; charset=utf-8")
        else:
            self._answer(404)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length).decode()
        if self.path != "/report":
            self._answer(404)
            return
        self.server.on_report(body)
        self._answer(204)

    def _answer(self, status, body=b"", kind=None):
        self.send_response(status)
        if kind:
            self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *_):
        pass


class FormPageApp(GtkFieldApp):
    """The form page with ``fields`` (kinds of FIELD_KINDS), field 1
    first; Return in an input submits the form, reported as that field's
    activation. A browser's handle starts the browser on ``url`` with
    ``_start_browser`` and gives ``wait_ready``."""

    def _serve(self, fields):
        """Starts the page's server; returns the page's URL."""
        unknown = set(fields) - set(FIELD_KINDS)
        if unknown:
            raise ValueError(f"no field kind {sorted(unknown)}")
        self._server = _FormServer(self._on_line)
        self._thread = threading.Thread(target=self._server.serve_forever)
        self._thread.start()
        return self._server.url(fields)

    def _start_browser(self, session, argv, env, name):
        """Starts the browser and the processes it starts, all of which
        ``quit`` ends; its output goes to ``log_path``."""
        self.log_path = os.path.join(session.workdir, f"{name}.log")
        self.child = session.spawn(argv, env=env, tree=True,
                                   log_path=self.log_path)

    @property
    def server_address(self):
        """``(address, port)`` of the page's server."""
        return self._server.server_address

    def command(self, line):
        self._server.commands.put(line)

    def quit(self, timeout=5.0):
        status = self.child.stop(timeout)
        self._server.shutdown()
        self._server.server_close()
        self._thread.join()
        return status
