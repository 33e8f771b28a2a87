# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Chromium with the form page (``formpage``) on a Wayland compositor's
native route or under X11, reporting like gtk_field.py with the arrival
time of each report.

Chromium runs from its binary, not Debian's launcher script (which adds
remote extensions and Debian's API keys), on a fresh profile in the
session's folder with every connection of its own turned off: no
background networking (variations, component and extension updates), no
sync, no metrics or crash uploads, no safe browsing, no translation, no
pings. Every host name resolves to nothing (``--host-resolver-rules``), so
no DNS query leaves the machine: only the page's loopback server, by its
address, is reached (the suite checks that under strace). Its crash
handler and zygotes are below the browser process and end with it
(``Child(tree=True)``).
"""

import json
import os

from .fieldapps import TimedReports
from .formpage import FormPageApp
from .nettrace import traced
from .processes import CannotRun, log_tail
from .waiting import wait_until

CHROMIUM_BINARY = "/usr/lib/chromium/chromium"
# Chromium needs a few seconds to start on a fresh profile.
_START_S = 30.0
# The window, inside KWin's 800x500 output.
_WINDOW = (600, 300)
_QUIET = [
    "--no-first-run", "--no-default-browser-check", "--disable-sync",
    "--disable-background-networking", "--disable-component-update",
    "--disable-default-apps", "--disable-extensions", "--disable-breakpad",
    "--disable-client-side-phishing-detection",
    "--disable-domain-reliability", "--safebrowsing-disable-auto-update",
    "--no-pings", "--metrics-recording-only", "--password-store=basic",
    "--disable-features=Translate,OptimizationHints,MediaRouter,"
    "AutofillServerCommunication,CertificateTransparencyComponentUpdater",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
]
# The routes: natively on Wayland, and under X11 through GTK 3's input
# method module, whose contexts the daemon reports under this program.
_WAYLAND = ["--ozone-platform=wayland", "--enable-wayland-ime",
            "--wayland-text-input-version=3"]
_X11 = ["--ozone-platform=x11", "--gtk-version=3"]
_X11_ENV = {"GTK_IM_MODULE": "fcitx", "NO_AT_BRIDGE": "1"}
X11_PROGRAM = "chromium"
# The profile's own switches for what has no command-line one.
_PREFERENCES = {
    "safebrowsing": {"enabled": False},
    "search": {"suggest_enabled": False},
    "translate": {"enabled": False},
    "credentials_enable_service": False,
    "autofill": {"profile_enabled": False, "credit_card_enabled": False},
}


def write_profile(directory):
    """A fresh profile in ``directory`` with the preferences above."""
    default = os.path.join(directory, "Default")
    os.makedirs(default, exist_ok=True)
    with open(os.path.join(default, "Preferences"), "w") as f:
        json.dump(_PREFERENCES, f)


class ChromiumFieldApp(TimedReports, FormPageApp):
    """Chromium in a ``WaylandSession`` on its native route
    (``--ozone-platform=wayland --enable-wayland-ime``), the page in an
    application window of its own: text-input-v3, the version Chromium
    picks unless told another, to the compositor, which hands it to the
    daemon's frontend on input-method-v1. The protocol names no
    application: the program is empty.

    Args:
        fields: the page's fields (``formpage.FIELD_KINDS``).
        trace_path: run Chromium under strace, its socket calls recorded
            in this file (``nettrace``).
        x11: run it in the X display of a ``Session(x11=True)`` instead,
            on GTK 3's fcitx module (the D-Bus route, program
            X11_PROGRAM).
    """

    def __init__(self, session, fields, trace_path=None, x11=False):
        if not os.path.exists(CHROMIUM_BINARY):
            raise CannotRun(f"{CHROMIUM_BINARY} is not installed (chromium)")
        self.arrivals = []
        self._follow(session, X11_PROGRAM if x11 else "")
        url = self._serve(fields)
        profile = os.path.join(session.workdir, "chromium-profile")
        write_profile(profile)
        # Chromium's sandbox refuses to run as root, and there is no GPU.
        argv = [CHROMIUM_BINARY, f"--user-data-dir={profile}",
                "--no-sandbox", "--disable-gpu",
                "--force-device-scale-factor=1",
                f"--window-size={_WINDOW[0]},{_WINDOW[1]}"] + \
            (_X11 if x11 else _WAYLAND) + _QUIET + [f"--app={url}"]
        # Chromium asks the system bus for power and network state: a
        # missing one of the session's own, not the machine's.
        nowhere = os.path.join(session.workdir, "no-system-bus")
        env = session.app_env(DBUS_SYSTEM_BUS_ADDRESS="unix:path=" + nowhere,
                              **(_X11_ENV if x11 else {}))
        if trace_path:
            argv = traced(argv, trace_path)
        self._start_browser(session, argv, env, "chromium")

    def wait_ready(self, timeout=_START_S):
        """Waits until the page has loaded in a window with the keyboard.
        Chromium makes its input contexts when a field first gets focus
        (``focus`` waits for the daemon to have it). Raises CannotRun when
        Chromium ends before that."""
        def active():
            if not self.child.running():
                raise CannotRun(
                    "Chromium ended at its start with status "
                    f"{self.child.process.returncode}: "
                    f"{log_tail(self.log_path)}")
            return self.state and self.state["active"]
        wait_until(active, timeout, "Chromium: an active page")
