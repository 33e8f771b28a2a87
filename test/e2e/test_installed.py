# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The addon as installed by cmake --install, loaded by the real daemon."""

import os
import shutil
import tempfile
import unittest

from sessioncase import SessionCase
from vestrel_harness import install_tree, wait_until


class InstalledAddonTest(SessionCase):
    def test_installed_addon_loads_and_commits(self):
        destdir = tempfile.mkdtemp(prefix="vestrel-install-")
        self.addCleanup(shutil.rmtree, destdir, True)
        addon_dir, data_dir = install_tree(destdir)
        library = os.path.join(addon_dir, "libvestrel.so")
        self.assertTrue(os.path.isfile(library))
        self.assertTrue(os.path.isfile(
            os.path.join(data_dir, "addon", "vestrel.conf")))

        session = self.start_session(addon_dir=addon_dir, data_dir=data_dir)
        with open(f"/proc/{session.daemon_pid}/maps") as maps:
            loaded = {line.split()[-1] for line in maps
                      if line.rstrip().endswith("libvestrel.so")}
        self.assertEqual(loaded, {os.path.realpath(library)})

        owner = self.companion(session)
        field = self.frontend_app(session).field()
        number = self.focus(field, owner)
        self.assertEqual(owner.commit(number, "установлено ✓"), (0, 0, 13))
        wait_until(lambda: field.text == "установлено ✓")

        # The installed link under a typer's name runs the installed
        # vestrelctl, which takes the name the companion gives up.
        owner.close()
        xdotool = os.path.join(destdir, "usr", "lib", "vestrel", "typers",
                               "xdotool")
        self.assertEqual(self.run_program(session, [xdotool, "type", " ok"]),
                         (0, [], ""))
        wait_until(lambda: field.text == "установлено ✓ ok")


if __name__ == "__main__":
    unittest.main()
