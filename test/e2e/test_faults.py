# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Faults in the middle of a paced job: the application's field or the
whole application gone, the daemon itself terminated. The owner always
learns how far the text got, and nothing lands anywhere else."""

import signal
import unittest

from sessioncase import SessionCase
from texts import PLAIN
from vestrel_harness import FrontendProcess, GtkFieldApp, pump, wait_until
from vestrel_harness.daemon import FCITX_NAME, INPUT_INTERFACE, INPUT_PATH

CHUNK = 4
# Ample time for the fault to happen before the next chunk is due.
PAUSE_MS = 500


class FaultsTest(SessionCase):
    def setUp(self):
        super().setUp()
        self.session = self.start_session()
        self.owner = self.companion(self.session)
        # Fields of another application must never receive a thing.
        self.witness_app = self.frontend_app(self.session, "gedit")

    def start_job(self):
        """A paced job running into a field of an application process of
        its own; returns the process, the job and the first chunk's end."""
        client = FrontendProcess(self.session, "xed")
        index = client.field()
        since = len(self.owner.focus)
        client.send("focus_in", field=index)
        number = self.owner.wait_focus(since)[0]
        code, job, delivered = self.owner.commit(number, PLAIN, CHUNK,
                                                 PAUSE_MS)
        self.assertEqual((code, delivered), (1, CHUNK))
        wait_until(lambda: client.commits(index) == [PLAIN[:CHUNK]],
                   what="the first chunk in the application")
        return client, index, number, job

    def assert_stale_after_first_chunk(self, session, owner, number, job,
                                       seen):
        """``job`` ended for its moved focus number after its first chunk,
        and its log line, the first "Commit:" after ``seen``, says so."""
        # The whole log on failure: the other ends with status 5, an unload
        # and a failed expiry, leave their lines there.
        self.assertEqual(owner.wait_job_end(job),
                         [(job, 2, CHUNK, len(PLAIN))], session.log.text())
        self.assertEqual(session.log.wait_next("Commit:", seen),
                         f"Commit: номер {number}, задание {job}, код 2")

    def test_application_gone_mid_job(self):
        # The frontend destroys the contexts of an application that leaves
        # the bus; a destroyed context moves the focus number on.
        cases = [
            ("input context destroyed",
             lambda client, index: client.call("destroy", field=index)),
            ("application killed", lambda client, index: client.kill()),
            ("application terminated",
             lambda client, index: client.child.process.send_signal(
                 signal.SIGTERM)),
        ]
        for name, fault in cases:
            with self.subTest(name):
                witness = self.witness_app.field()
                client, index, number, job = self.start_job()
                seen = len(self.session.log.messages("Commit:"))
                fault(client, index)
                self.assert_stale_after_first_chunk(self.session, self.owner,
                                                    number, job, seen)
                # Past the next two chunks' time: nothing lands anywhere.
                pump(2 * PAUSE_MS / 1000)
                if client.child.running():
                    self.assertEqual(client.commits(index),
                                     [PLAIN[:CHUNK]])
                    client.child.stop()
                self.assertEqual(witness.events, [])
                # The daemon serves the next field as ever.
                self.owner.ping()
                witness_number = self.focus(witness, self.owner)
                self.assertEqual(self.owner.commit(witness_number, "ok"),
                                 (0, 0, 2))
                wait_until(lambda: witness.text == "ok")
                witness.focus_out()

    def test_gtk_application_killed_mid_job(self):
        # A real toolkit's input-method module: its contexts go with its
        # bus connection.
        session = self.start_session(x11=True)
        owner = self.companion(session)
        app = GtkFieldApp(session, "xed")
        app.wait_ready()
        app.focus(1)
        number = owner.context()[0]
        code, job, delivered = owner.commit(number, PLAIN, CHUNK, PAUSE_MS)
        self.assertEqual((code, delivered), (1, CHUNK))
        wait_until(lambda: app.inserts(1) == [PLAIN[:CHUNK]],
                   what="the first chunk in the GTK application")
        seen = len(session.log.messages("Commit:"))
        app.child.process.kill()
        app.child.process.wait()
        self.assert_stale_after_first_chunk(session, owner, number, job, seen)
        owner.ping()

    def test_daemon_terminated_mid_job_tells_the_owner_first(self):
        # Both signals reach the owner's connection in the order the bus
        # handled them: the daemon's last Committed before its name left.
        order = []
        connection = self.owner.connection
        connection.add_signal_receiver(
            lambda *values: order.append(("Committed",) + tuple(
                int(v) for v in values)),
            signal_name="Committed", dbus_interface=INPUT_INTERFACE,
            path=INPUT_PATH)
        connection.add_signal_receiver(
            lambda name, old, new: order.append(("owner", str(new))),
            signal_name="NameOwnerChanged",
            dbus_interface="org.freedesktop.DBus", arg0=FCITX_NAME)
        witness = self.witness_app.field()
        client, index, _, job = self.start_job()
        total = len(PLAIN)
        middle = ("Committed", job, 1, 2 * CHUNK, total)
        wait_until(lambda: middle in order, 2 * PAUSE_MS / 1000,
                   "the second chunk's progress")
        self.assertEqual(self.session.stop_daemon(), 0)
        wait_until(lambda: ("owner", "") in order, 5.0,
                   "the daemon's name off the bus")
        self.assertEqual(order, [middle,
                                 ("Committed", job, 5, 2 * CHUNK, total),
                                 ("owner", "")])
        self.assertEqual("".join(client.commits(index)), PLAIN[:2 * CHUNK])
        self.assertEqual(witness.events, [])
        self.assertEqual(self.session.log.messages("Vestrel: модуль")[-1],
                         "Vestrel: модуль выгружен")


if __name__ == "__main__":
    unittest.main()
