# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""What goes into a password or sensitive field leaves no trace in the
daemon's log, with every category at debug level: neither the text nor
its length."""

import re
import unittest

from sessioncase import SessionCase
from vestrel_harness import capability, wait_until

PACE_CHUNK, PACE_MS = 97, 10
# Lengths in code points that no log line holds by chance.
LENGTHS = {"commit": 48611, "paced": 2917, "replacement": 27983,
           "up": 191, "pre": 193, "down": 187}
SECRET_FIELDS = [("password", capability.PASSWORD),
                 ("sensitive", capability.SENSITIVE)]
# Timestamp, source file and line before each message.
_PREFIX = re.compile(r"^[DIWEF]\d{4}-\d\d-\d\d \S+ \S+:\d+\] ")


def secret(tag, length):
    """A text of ``length`` code points that nothing else writes."""
    head = f"⟦{tag}⟧"
    return head + ("Жq7ψ漢Ω" * length)[:length - len(head)]


TEXTS = {tag: secret(tag, length) for tag, length in LENGTHS.items()}


def pieces(text):
    """What would give a text away in the log: its head, a stretch of its
    body and its tail."""
    return [text[:6], text[20:32], text[-12:]]


def numbers_in(log):
    """Every decimal number in the messages of the log's entries (not in
    the backtrace that fcitx5 prints on SIGTERM, whose addresses and
    process id are noise)."""
    found = set()
    for line in log.splitlines():
        message, entry = _PREFIX.subn("", line)
        if entry:
            found.update(int(n) for n in
                         re.findall(r"(?<![0-9])[0-9]+(?![0-9])", message))
    return found


class SecretsTest(SessionCase):
    def run_through(self, flags):
        """Commits, undo attempts and a cue in a field with ``flags``;
        returns the daemon's whole log once it has exited."""
        session = self.start_session(log_rules="*=5", show_im_info=False)
        owner = self.companion(session)
        field = self.frontend_app(session, "xed").field(
            flags | capability.CLIENT_SIDE_INPUT_PANEL)
        number = self.focus(field, owner)
        commit, paced = TEXTS["commit"], TEXTS["paced"]
        self.assertEqual(owner.commit(number, commit)[0], 0)
        wait_until(lambda: field.text == commit, 10.0)
        owner.undo_check(number)
        owner.undo(number, commit, TEXTS["replacement"])
        code, job, _ = owner.commit(number, paced, PACE_CHUNK, PACE_MS)
        if code == 1:
            owner.wait_job_end(job, 60.0)
        wait_until(lambda: field.text.endswith(paced), 10.0)
        owner.undo(number, paced, TEXTS["replacement"])
        self.assertEqual(owner.cue(TEXTS["up"], TEXTS["pre"], TEXTS["down"]),
                         0)
        wait_until(lambda: field.panels and
                   field.panels[-1]["aux_up"] == TEXTS["up"])
        self.assertEqual(owner.cue_off(), 0)
        self.assertEqual(session.stop_daemon(), 0)
        return session.log.text(), field

    def test_secret_fields_leave_no_text_and_no_length_in_the_log(self):
        for name, flags in SECRET_FIELDS:
            with self.subTest(name):
                log, field = self.run_through(flags)
                # The texts went in, each in one piece.
                self.assertEqual(field.commits,
                                 [TEXTS["commit"], TEXTS["paced"]])
                for tag, text in TEXTS.items():
                    for piece in pieces(text):
                        self.assertNotIn(piece, log, f"{tag} text logged")
                numbers = numbers_in(log)
                for tag, text in TEXTS.items():
                    for length in (len(text), len(text.encode())):
                        self.assertNotIn(length, numbers,
                                         f"{tag} length logged")

    def test_the_same_lengths_are_seen_in_a_plain_field(self):
        # The search finds the lengths that the log gives for an ordinary
        # field: it would find them in a secret field's lines too.
        log, _ = self.run_through(capability.EDITOR)
        numbers = numbers_in(log)
        for tag in ("commit", "paced"):
            self.assertIn(LENGTHS[tag], numbers, tag)


if __name__ == "__main__":
    unittest.main()
