# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Firefox ESR with a login form (firefox_form.html), reporting like
gtk_field.py.

The page comes from a server on the loopback interface that this process
runs in a thread; the page posts its reports there and fetches its
commands from there, so what the inputs hold is read from the page
itself, byte for byte. Firefox runs on a fresh profile whose preferences
turn off every connection of its own (updates, telemetry, safe browsing,
remote settings, captive portal and connectivity checks, ...), takes
every host name for the loopback address, and refuses any other address
(MOZ_DISABLE_NONLOCAL_CONNECTIONS, which also lets the remote settings
server be set): it talks to the loopback server only.
"""

import json
import os
import queue
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from .controller import input_contexts
from .gtkapp import GtkFieldApp
from .waiting import wait_until

_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                     "firefox_form.html")
# What the daemon reports as the program of Firefox's input contexts.
PROGRAM = "firefox-esr"
# A command the page waits for is answered empty after this long.
_COMMAND_WAIT_S = 5.0
# Firefox needs a few seconds to start on a fresh profile.
_START_S = 30.0
# Every service URL points at a closed port of the loopback interface,
# should any switch below leave one in use.
_NOWHERE = "http://127.0.0.1:9/"
_PREFERENCES = {
    "app.update.auto": False,
    "app.update.enabled": False,
    "app.normandy.enabled": False,
    "app.shield.optoutstudies.enabled": False,
    "browser.aboutwelcome.enabled": False,
    "browser.discovery.enabled": False,
    "browser.formfill.enable": False,
    "browser.newtabpage.enabled": False,
    "browser.ping-centre.telemetry": False,
    "browser.region.network.url": "",
    "browser.region.update.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.downloads.remote.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.provider.google.updateURL": "",
    "browser.safebrowsing.provider.google4.updateURL": "",
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "browser.search.geoSpecificDefaults": False,
    "browser.search.update": False,
    "browser.sessionstore.resume_from_crash": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.tabs.warnOnClose": False,
    "browser.topsites.contile.enabled": False,
    "browser.translations.enabled": False,
    "browser.urlbar.quicksuggest.enabled": False,
    "browser.urlbar.suggest.quicksuggest.sponsored": False,
    "captivedetect.canonicalURL": _NOWHERE,
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.policy.firstRunURL": "",
    "dom.push.connection.enabled": False,
    "dom.push.enabled": False,
    "dom.push.serverURL": _NOWHERE,
    "extensions.blocklist.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.pocket.enabled": False,
    "extensions.systemAddon.update.enabled": False,
    "extensions.update.enabled": False,
    "geo.provider.network.url": _NOWHERE,
    "identity.fxaccounts.enabled": False,
    "media.gmp-gmpopenh264.enabled": False,
    "media.gmp-manager.chromium-update-url": _NOWHERE,
    "media.gmp-manager.url": _NOWHERE,
    "media.gmp-widevinecdm.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.dns.native-is-localhost": True,
    "network.http.speculative-parallel-limit": 0,
    "network.prefetch-next": False,
    "network.trr.mode": 5,
    "security.OCSP.enabled": 0,
    "security.remote_settings.crlite_filters.enabled": False,
    "security.remote_settings.intermediates.enabled": False,
    "services.settings.server": _NOWHERE,
    "signon.autofillForms": False,
    "signon.rememberSignons": False,
    "startup.homepage_welcome_url": "",
    "startup.homepage_welcome_url.additional": "",
    "telemetry.fog.test.localhost_port": -1,
    "toolkit.telemetry.archive.enabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.server": _NOWHERE,
    "toolkit.telemetry.unified": False,
    "trailhead.firstrun.didSeeAboutWelcome": True,
}


def write_profile(directory):
    """A fresh profile in ``directory`` with the preferences above."""
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, "user.js"), "w") as f:
        for name, value in sorted(_PREFERENCES.items()):
            f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")


class _FormServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, on_report):
        super().__init__(("127.0.0.1", 0), _FormHandler)
        self.on_report = on_report
        self.commands = queue.Queue()
        with open(_PAGE, "rb") as f:
            self.page = f.read()

    def handle_error(self, request, client_address):
        # The page's last request may be answered after Firefox is gone.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server_address[1]}/"


class _FormHandler(BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/":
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


class FirefoxFieldApp(GtkFieldApp):
    """Firefox ESR with the form page: in an X session on the GTK 3
    module's D-Bus route, or in a ``WaylandSession`` of sway on the native
    route (text-input-v3), where the daemon knows no program name. Field 1
    and field 2 are the two inputs; Return in either submits the form,
    reported as that field's activation."""

    def __init__(self, session):
        self._server = _FormServer(self._on_line)
        self._thread = threading.Thread(target=self._server.serve_forever)
        self._thread.start()
        self._session = session
        profile = os.path.join(session.workdir, "firefox-profile")
        write_profile(profile)
        common = {"NO_AT_BRIDGE": "1", "MOZ_CRASHREPORTER_DISABLE": "1",
                  "MOZ_DISABLE_NONLOCAL_CONNECTIONS": "1"}
        if self.wayland:
            env = session.app_env(MOZ_ENABLE_WAYLAND="1",
                                  GDK_BACKEND="wayland", **common)
        else:
            env = session.app_env(GTK_IM_MODULE="fcitx",
                                  MOZ_ENABLE_WAYLAND="0", **common)
        self._follow(session, "" if self.wayland else PROGRAM)
        self.child = session.spawn(
            ["firefox-esr", "--no-remote", "--profile", profile,
             self._server.url], env=env, tree=True,
            log_path=os.path.join(session.workdir, "firefox.log"))

    @property
    def wayland(self):
        return bool(getattr(self._session, "wayland_display", None))

    def wait_ready(self, timeout=_START_S):
        """Waits until the page has loaded in an active window and the
        window's input context is set up (on Wayland: exists)."""
        self.wait_state(lambda s: s["active"], timeout, "an active page")
        wait_until(lambda: any(c["program"] == self.program and
                               (c["flags"] or self.wayland)
                               for c in input_contexts(self.bus_address)),
                   timeout, "Firefox's input context set up")

    def command(self, line):
        self._server.commands.put(line)

    def quit(self, timeout=5.0):
        status = self.child.stop(timeout)
        self._server.shutdown()
        self._server.server_close()
        self._thread.join()
        return status
