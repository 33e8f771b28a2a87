# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A soak: several fields in two application processes, random focus
moves, cursor moves, keys, one-piece and paced commits, undo attempts,
cues and strangers in between, for VESTREL_SOAK_SECONDS (120 by default)
with the seed VESTREL_SOAK_SEED. No code point may be lost, misplaced,
duplicated or come from a stranger, and the run must last its time."""

import collections
import os
import unittest

from sessioncase import SessionCase
from soakrun import SoakRun

SECONDS = float(os.environ.get("VESTREL_SOAK_SECONDS", "120"))
SEED = int(os.environ.get("VESTREL_SOAK_SEED", "20261221"))


class SoakTest(SessionCase):
    def test_every_code_point_lands_where_it_was_meant_to(self):
        session = self.start_session(show_im_info=False)
        owner = self.companion(session)
        soak = SoakRun(session, owner, SEED)
        self.addCleanup(soak.close)
        memory_start = soak.memory()
        elapsed = soak.run(SECONDS)
        soak.check()
        memory_end = soak.memory()
        counts = ", ".join(f"{kind} {count}" for kind, count in
                           sorted(soak.counts.items()))
        outcomes = ", ".join(f"{kind}: {count}" for kind, count in
                             sorted(soak.outcomes.items()))
        kinds = dict(collections.Counter(kind for kind, _ in
                                         soak.violations))
        print(f"\nsoak: seed {SEED}, {elapsed:.1f} s of {SECONDS:.0f} s, "
              f"{sum(soak.counts.values())} operations ({counts}), "
              f"{soak.points.drawn} code points in {soak.rounds} rounds"
              f" of the pool"
              f"\nsoak: answers ({outcomes})"
              f"\nsoak: {len(soak.violations)} violations {kinds}"
              f"\nsoak: daemon VmRSS {memory_start} KiB at start, "
              f"{memory_end} KiB at the end")
        self.assertEqual(soak.violations[:20], [])
        self.assertGreaterEqual(elapsed, SECONDS, "the run ended early")


if __name__ == "__main__":
    unittest.main()
