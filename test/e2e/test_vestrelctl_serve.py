# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""vestrelctl serve driven from a script, JSON-RPC 2.0 one message a line,
against the real daemon and fields of Fcitx5's D-Bus frontend."""

import fcntl
import json
import os
import re
import signal
import subprocess
import unittest

from ctlprocess import VESTRELCTL, Ctl, FieldCase, rpc
from vestrel_harness import Companion, capability, pump, wait_until

INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs"


def response(id):
    return lambda m: m.get("id") == id and "method" not in m


class ServeTest(FieldCase):
    # Focus comes once serve owns the name, so that it hears of it.
    focus_field = False

    def serve(self):
        ctl = Ctl(self.env, ["serve"])
        self.addCleanup(ctl.kill)
        return ctl

    def ask(self, ctl, id, method, **params):
        ctl.write(rpc(id, method, **params))
        return ctl.wait_message(response(id), what=f"response {id}")

    def focus_notifications(self, ctl):
        return [m["params"] for m in ctl.messages()
                if m.get("method") == "Focus"]

    def test_a_scripted_session(self):
        ctl = self.serve()
        # Answered once serve owns the name, so Focus reaches it.
        self.assertEqual(self.ask(ctl, 0, "CueOff")["result"], {"code": 0})
        self.field.focus_in()
        focus = wait_until(lambda: self.focus_notifications(ctl),
                           what="Focus")[-1]
        number = focus["number"]
        self.assertEqual(focus, {"number": number, "live": True})

        context = self.ask(ctl, 1, "Context")
        self.assertEqual(context, {"jsonrpc": "2.0", "id": 1, "result": {
            "number": number, "reachable": True, "kinds": [],
            "program": "gedit", "frontend": "dbus",
            "position": context["result"]["position"]}})
        around = self.ask(ctl, 2, "Around")["result"]
        self.assertEqual(around["number"], number)

        # number left out: the current one.
        self.assertEqual(self.ask(ctl, "a", "Commit", text="Привет 👍🏽"),
                         {"jsonrpc": "2.0", "id": "a", "result": {
                             "code": 0, "job": 0, "delivered": 9}})
        wait_until(lambda: self.field.commits == ["Привет 👍🏽"])
        self.assertEqual(self.ask(ctl, 3, "UndoCheck")["result"].keys(),
                         {"code"})

        # Paced: the reply, then Committed notifications as they come.
        reply = self.ask(ctl, 4, "Commit", number=number, text="abcdef",
                         chunk=2, pause_ms=30)["result"]
        self.assertEqual(reply["code"], 1)
        job = reply["job"]
        end = ctl.wait_message(
            lambda m: m.get("method") == "Committed" and
            m["params"]["code"] == 0, what="the job's end")
        committed = [m["params"] for m in ctl.messages()
                     if m.get("method") == "Committed"]
        self.assertEqual(committed, [
            {"job": job, "code": 1, "delivered": 4, "total": 6},
            {"job": job, "code": 0, "delivered": 6, "total": 6}])
        self.assertEqual(end["jsonrpc"], "2.0")
        self.assertEqual(self.field.commits[1:], ["ab", "cd", "ef"])

        # A stale focus number is the addon's refusal, a normal result.
        other = self.app.field()
        other.focus_in()
        wait_until(lambda: self.focus_notifications(ctl)[-1]["number"] !=
                   number, what="the new focus")
        self.assertEqual(
            self.ask(ctl, 5, "Commit", number=number, text="x")["result"],
            {"code": 2, "job": 0, "delivered": 0})
        self.assertEqual(other.commits, [])

        # Cue, CueOff, Undo by their argument names.
        self.assertEqual(self.ask(ctl, 6, "Cue", up="слушаю")["result"],
                         {"code": 0})
        self.assertEqual(self.ask(ctl, 7, "CueOff")["result"], {"code": 0})
        self.assertIn(self.ask(ctl, 8, "Undo", inserted="x",
                               replacement="y")["result"]["code"], (2, 6))
        # Keys into the field that has focus now, and only there.
        self.assertEqual(self.ask(ctl, 9, "Key", keys="shift+Tab")["result"],
                         {"code": 0, "sent": 1})
        shift_tab = [("key", 0xff09, 1, False), ("key", 0xff09, 1, True)]
        wait_until(lambda: other.events == shift_tab, what="shift+Tab")
        self.assertNotIn("key", [e[0] for e in self.field.events])
        # The field's reset after the keys is the sign it handled them.
        other.reset()
        shown = ctl.wait_message(lambda m: m.get("method") == "KeysShown",
                                 what="KeysShown")
        self.assertEqual(shown, {"jsonrpc": "2.0", "method": "KeysShown",
                                 "params": {"number": self.focus_notifications(
                                     ctl)[-1]["number"]}})

        ctl.close_input()
        status, _, err = ctl.finish()
        self.assertEqual((status, err), (0, ""))
        ids = [m["id"] for m in ctl.messages() if "id" in m]
        self.assertEqual(ids, [0, 1, 2, "a", 3, 4, 5, 6, 7, 8, 9])

    def test_no_lengths_for_a_password_field(self):
        ctl = self.serve()
        self.assertIn("result", self.ask(ctl, 0, "CueOff"))
        secret = self.app.field(capability.EDITOR | capability.PASSWORD)
        secret.focus_in()
        wait_until(lambda: self.focus_notifications(ctl), what="Focus")
        # Paced or not, the addon puts it in at once, and the result leaves
        # "delivered" out.
        for id, pacing in ((1, {}), (2, {"chunk": 2, "pause_ms": 10})):
            self.assertEqual(
                self.ask(ctl, id, "Commit", text="s3cret", **pacing),
                {"jsonrpc": "2.0", "id": id, "result": {"code": 0, "job": 0}})
        wait_until(lambda: secret.commits == ["s3cret", "s3cret"])

    def test_errors_and_what_no_caller_can_break(self):
        ctl = self.serve()
        self.field.focus_in()
        lines = [
            b"{bad\n",
            b"\n",
            b'"\xff"\n',
            b"[" * 200000 + b"\n",
            b'{"jsonrpc":"2.0","id":1,"method":"Comit"}\n',
            rpc(2, "Commit").encode(),
            rpc(3, "Commit", text="").encode(),
            rpc(4, "Commit", text="a", chunk=1, pause_ms=5).encode(),
            rpc(5, "Commit", text="a\u0000b").encode(),
            rpc(6, "Cue", up="a\nb").encode(),
            b'{"jsonrpc":"2.0","method":"CueOff"}\n',
            b'[{"jsonrpc":"2.0","id":7,"method":"CueOff"},'
            b'{"jsonrpc":"2.0","method":"CueOff"},5]\n',
            b"x" * (9 << 20) + b"\n",
            b'{"jsonrpc":"2.0","id":8,"method":"CueOff"}',
        ]
        for line in lines:
            ctl.write(line)
        ctl.close_input()
        status, out, err = ctl.finish()
        self.assertEqual((status, err), (0, ""))
        # Responses only: a Focus notification may come among them.
        replies = [m for m in map(json.loads, out.splitlines())
                   if "method" not in m]

        def error(message):
            return (message["id"], message["error"]["code"],
                    message["error"].get("data", {}).get("name"))
        self.assertEqual([error(m) for m in replies[:9]], [
            (None, -32700, None),
            (None, -32700, None),
            (None, -32700, None),
            (1, -32601, None),
            (2, -32602, None),
            (3, -32602, INVALID_ARGS),
            (4, -32602, INVALID_ARGS),
            (5, -32602, None),
            (6, -32602, INVALID_ARGS),
        ])
        self.assertIn("nested deeper than 64 levels",
                      replies[2]["error"]["message"])
        self.assertIn("not UTF-8", replies[1]["error"]["message"])
        self.assertEqual(replies[4]["error"]["message"],
                         "\"text\" of Commit is missing")
        self.assertEqual(replies[5]["error"]["message"], "пустой текст")
        self.assertEqual(replies[6]["error"]["message"],
                         "pause_ms вне 10…10000")
        self.assertEqual(replies[8]["error"]["message"], "перевод строки")
        self.assertEqual(replies[9], [
            {"jsonrpc": "2.0", "id": 7, "result": {"code": 0}},
            {"jsonrpc": "2.0", "id": None, "error": {
                "code": -32600,
                "message": "a request must be a JSON object"}}])
        self.assertEqual(replies[10]["error"], {
            "code": -32600,
            "message": "a line longer than 8388608 bytes, skipped"})
        self.assertEqual(replies[11], {"jsonrpc": "2.0", "id": 8,
                                       "result": {"code": 0}})
        self.assertEqual(len(replies), 12)
        self.assertEqual(self.field.commits, [])

    def test_end_of_input_waits_for_a_running_job(self):
        ctl = self.serve()
        self.field.focus_in()
        pump(0.05)
        ctl.write(rpc(1, "Commit", text="abcd", chunk=1, pause_ms=100))
        ctl.close_input()
        status, _, err = ctl.finish()
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(ctl.messages()[-1]["params"]["code"], 0)
        self.assertEqual("".join(self.field.commits), "abcd")

    def test_a_field_losing_focus_mid_job(self):
        ctl = self.serve()
        self.field.focus_in()
        pump(0.05)
        self.ask(ctl, 1, "Commit", text="abcdef", chunk=1, pause_ms=200)
        wait_until(lambda: len(self.field.commits) >= 2)
        self.field.focus_out()
        end = ctl.wait_message(lambda m: m.get("method") == "Committed" and
                               m["params"]["code"] != 1, what="the job's end")
        self.assertEqual(end["params"]["code"], 3)
        self.assertEqual(end["params"]["delivered"], len(self.field.commits))
        self.assertFalse(self.focus_notifications(ctl)[-1]["live"])

    def test_name_held_by_another_program(self):
        holder = Companion(self.session.bus_address)
        self.addCleanup(holder.close)
        status, out, err = self.serve().finish()
        self.assertEqual((status, out), (3, ""))
        self.assertIn("vestrel.Vestrel is held by", err)

    def test_daemon_going_away(self):
        ctl = self.serve()
        self.assertIn("result", self.ask(ctl, 1, "CueOff"))
        self.session.stop_daemon()
        status, _, err = ctl.finish()
        self.assertEqual(status, 4)
        self.assertEqual(err, "vestrelctl: fcitx5 left the session bus")

    def test_closed_output_pipe(self):
        # Nobody reads the responses any more.
        read, write = os.pipe()
        process = subprocess.Popen([VESTRELCTL, "serve"], env=self.env,
                                   stdin=subprocess.PIPE, stdout=write,
                                   stderr=subprocess.PIPE)
        os.close(write)
        os.close(read)
        self.addCleanup(process.kill)
        _, err = process.communicate(rpc(1, "CueOff").encode(), timeout=10)
        self.assertEqual(process.returncode, 4,
                         "ended by a signal" if process.returncode < 0
                         else err)
        self.assertEqual(err.decode(), "vestrelctl: cannot write to standard "
                         "output (Broken pipe): nobody reads the responses "
                         "any more\n")

    def test_interrupt_while_nobody_reads_the_responses(self):
        self.field.focus_in()
        pump(0.05)
        # A pipe of one page that is never read.
        read, write = os.pipe()
        self.addCleanup(os.close, read)
        fcntl.fcntl(read, fcntl.F_SETPIPE_SZ, 4096)
        process = subprocess.Popen([VESTRELCTL, "serve"], env=self.env,
                                   stdin=subprocess.PIPE, stdout=write,
                                   stderr=subprocess.PIPE)
        os.close(write)
        self.addCleanup(process.kill)
        # Some 50 bytes a response, a dozen times what the pipe holds;
        # serve goes on taking requests all the same.
        process.stdin.write("".join(rpc(i, "Commit", text="a")
                                    for i in range(1000)).encode())
        process.stdin.flush()
        wait_until(lambda: len(self.field.commits) == 1000, timeout=30,
                   what="every request made")
        for stream in (process.stdin, process.stderr):
            self.addCleanup(stream.close)
        process.send_signal(signal.SIGTERM)
        wait_until(lambda: process.poll() is not None, timeout=10,
                   what="the end of serve")
        err = process.stderr.read().decode()
        self.assertEqual(process.returncode, 130, err)
        match = re.fullmatch(r"vestrelctl: interrupted; (\d+) messages not "
                             r"written: standard output takes no more\n",
                             err)
        self.assertIsNotNone(match, err)
        self.assertGreater(int(match[1]), 0)

    def test_interrupt_cuts_a_batch_short(self):
        ctl = self.serve()
        self.assertIn("result", self.ask(ctl, 0, "CueOff"))
        self.field.focus_in()
        wait_until(lambda: self.focus_notifications(ctl), what="Focus")
        # Many seconds' worth of requests, the first one seen arriving; one
        # in a thousand has an id, so that the answer is short enough for
        # a pipe to take at once.
        size = 100000
        batch = [{"jsonrpc": "2.0", "id": 0, "method": "Commit",
                  "params": {"text": "start"}}]
        for i in range(1, size):
            batch.append({"jsonrpc": "2.0", "method": "CueOff"})
            if i % 1000 == 0:
                batch[-1]["id"] = i
        ctl.write(json.dumps(batch) + "\n")
        wait_until(lambda: self.field.commits == ["start"])
        ctl.process.send_signal(signal.SIGTERM)
        status, _, err = ctl.finish()
        self.assertEqual(status, 130, err)
        match = re.fullmatch(r"vestrelctl: interrupted; made (\d+) of the "
                             rf"{size} requests of a batch", err)
        self.assertIsNotNone(match, err)
        made = int(match[1])
        self.assertLess(made, size)
        # Every request with an id is answered, the ones not made with an
        # error.
        answered = next(m for m in ctl.messages() if isinstance(m, list))
        self.assertEqual([m["id"] for m in answered],
                         list(range(0, size, 1000)))
        not_made = {"code": -32000,
                    "message": "not made: vestrelctl was interrupted"}
        self.assertEqual([m.get("error") == not_made for m in answered],
                         [i >= made for i in range(0, size, 1000)])

    def test_interrupt_ends_it_cleanly(self):
        ctl = self.serve()
        self.assertIn("result", self.ask(ctl, 1, "CueOff"))
        ctl.process.send_signal(signal.SIGTERM)
        self.assertEqual(ctl.finish(), (0, ctl.lines[0], ""))


if __name__ == "__main__":
    unittest.main()
