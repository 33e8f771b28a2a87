# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The measure of a program of the undo table: fifty insertions of mixed
text in a row, each confirmed in place and undone with a replacement, the
field's text compared byte for byte after each."""

from vestrel_harness import wait_until

ROUNDS = 50
# What every insertion and every replacement mixes: Cyrillic, CJK, emoji
# with skin tones, ZWJ sequences and a flag, decomposed and stacked
# combining marks.
_PARTS = ("ещё Съешь", "漢字とかな", "한국어", "👩🏽\u200d💻", "👨\u200d👩\u200d👧",
          "👍🏿", "🇺🇦", "cafe\u0301", "Z\u0351\u0363\u0300", "n\u0303")
# How long a program may take to report its text.
REPORT_S = 5.0


def mixed(round_number, shift):
    """Round ``round_number``'s text: every part, in an order that moves
    on with the round."""
    start = (round_number * 3 + shift) % len(_PARTS)
    return " ".join(_PARTS[start:] + _PARTS[:start])


class UndoRounds:
    """Mixed into a case with ``owner``, ``read()`` (the focused field's
    whole text; it may press keys, so it is called only after an
    ``Undo``) and ``wait_read(text)`` (what ``read`` gives once it is
    ``text``, or after a while); the field is empty and focused."""

    def reported_number(self, round_number):
        """The focus number once the daemon has the field's report of the
        last replacement, which ends with a space (an insertion does not):
        the next insertion's ticket is taken against that report. Before
        the first insertion the field is empty, or has reported nothing
        yet, which a ticket takes as an empty field; after it, a cursor
        at the start is a report the field has not brought up to date. A
        toolkit may move the number on after the first insertion, as it
        sends the field's hints late."""
        ready = ("space",) + (("start", "unknown") if round_number == 0
                              else ())

        def settled():
            number, _, _, _, _, before = self.owner.context()[:6]
            return before in ready and number
        try:
            return wait_until(settled, REPORT_S)
        except TimeoutError:
            self.fail(f"round {round_number}: the daemon never had the "
                      f"field's text after the replacement (before the "
                      f"cursor: {self.owner.context()[5]}): the field holds "
                      f"{self.read()!r}")

    def test_fifty_undos_replace_exactly_the_insertion(self):
        expected = ""
        for round_number in range(ROUNDS):
            inserted = " " + mixed(round_number, 0)
            replacement = " " + mixed(round_number, 5) + " "
            number = self.reported_number(round_number)
            self.assertEqual(self.owner.commit(number, inserted)[0], 0)
            try:
                wait_until(lambda: self.owner.undo_check(number) == 0,
                           REPORT_S)
            except TimeoutError:
                self.fail(f"round {round_number}: the insertion was never "
                          f"confirmed in place (UndoCheck "
                          f"{self.owner.undo_check(number)}); the field "
                          f"holds {self.read()!r}")
            self.assertEqual(self.owner.undo(number, inserted, replacement),
                             0, f"round {round_number}")
            expected += replacement
            self.assertEqual(self.wait_read(expected).encode(),
                             expected.encode(), f"round {round_number}")
