# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""How the harness judges the daemon's end: a daemon that crashed fails
the session's stop, with the sanitizer's report where the build has the
sanitizers, else with its exit status and the end of its log."""

import os
import signal
import unittest

from sessioncase import SessionCase
from vestrel_harness import Session, sanitizer_environment, wait_until
from vestrel_harness.daemon import DaemonFault


class DaemonEndTest(SessionCase):
    def test_crashed_daemon_fails_the_stop_with_what_it_wrote(self):
        session = Session()
        session.__enter__()
        self.addCleanup(session.stop)
        pid = session.daemon_pid
        os.kill(pid, signal.SIGSEGV)
        # Ended but not reaped: the stop still has its status to judge.
        wait_until(lambda: os.waitid(os.P_PID, pid, os.WEXITED |
                                     os.WNOHANG | os.WNOWAIT),
                   what="the daemon's end")
        with self.assertRaises(DaemonFault) as fault:
            session.stop()
        if sanitizer_environment():
            self.assertRegex(
                str(fault.exception),
                r"^fcitx5 exited with status 1 after a sanitizer report:\n"
                r"==\d+==ERROR: AddressSanitizer: SEGV ")
        else:
            self.assertRegex(str(fault.exception),
                             r"^fcitx5 exited with status -11; its log "
                             r"ends:\n(.*\n)*Fcitx .* Get Signal No\.: 11\n")


if __name__ == "__main__":
    unittest.main()
