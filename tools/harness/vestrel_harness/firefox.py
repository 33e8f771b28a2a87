# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Firefox ESR with a login form (``formpage``), reporting like
gtk_field.py.

Firefox runs on a fresh profile whose preferences turn off every
connection of its own (updates, telemetry, safe browsing, remote
settings, captive portal and connectivity checks, ...), takes every host
name for the loopback address, and refuses any other address
(MOZ_DISABLE_NONLOCAL_CONNECTIONS, which also lets the remote settings
server be set): it talks to the page's loopback server only.
"""

import json
import os

from .controller import input_contexts
from .formpage import FormPageApp
from .waiting import wait_until

# What the daemon reports as the program of Firefox's input contexts.
PROGRAM = "firefox-esr"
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


class FirefoxFieldApp(FormPageApp):
    """Firefox ESR with the form page: in an X session on the GTK 3
    module's D-Bus route, or in a ``WaylandSession`` of sway on the native
    route (text-input-v3), where the daemon knows no program name. Field 1
    and field 2 are the two inputs; Return in either submits the form,
    reported as that field's activation."""

    def __init__(self, session):
        self._session = session
        self._follow(session, "" if self.wayland else PROGRAM)
        url = self._serve(("input", "input"))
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
        self._start_browser(session, ["firefox-esr", "--no-remote",
                                      "--profile", profile, url], env,
                            "firefox")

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
