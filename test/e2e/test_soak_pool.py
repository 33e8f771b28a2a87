# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The soak's pool of code points over a run many times longer than one
pass over it lasts, on a simulated clock: the run goes on to its end, and
no code point comes twice within a round."""

import random
import unittest

from soakrun import POOL, CodePoints, Exhausted, run_for

POOL_SIZE = sum(high - low + 1 for low, high in POOL)
# Drawn in the soak: some 300 code points a second, 1 to 16 a request.
SECONDS_PER_STEP = 0.028
LONGEST_DRAW = 16


class SimulatedClock:
    def __init__(self):
        self.now = 0.0

    def __call__(self):
        return self.now


class PoolTest(unittest.TestCase):
    def test_the_pool_lasts_for_any_length(self):
        # Some 2000 s: the pool alone ran dry after about 375.
        seconds = 2000
        clock = SimulatedClock()
        points = CodePoints()
        draws = random.Random(20261221)
        rounds = [[]]

        def step():
            clock.now += SECONDS_PER_STEP
            rounds[-1].append(points.draw(draws.randint(1, LONGEST_DRAW)))

        def new_round():
            points.next_round()
            rounds.append([])

        elapsed = run_for(seconds, step, new_round, clock)
        self.assertGreaterEqual(elapsed, seconds)
        self.assertGreaterEqual(len(rounds), 5)
        for number, texts in enumerate(rounds):
            drawn = "".join(texts)
            self.assertEqual(len(set(drawn)), len(drawn),
                             f"round {number} draws a code point twice")
            self.assertTrue(all(CodePoints.holds(c) for c in drawn))
            if number + 1 < len(rounds):
                # A round ends only when the pool cannot give a draw whole.
                self.assertGreater(len(drawn), POOL_SIZE - LONGEST_DRAW)
        # Every round draws the pool in the same order, as the seed wants.
        first, second = "".join(rounds[0]), "".join(rounds[1])
        self.assertEqual(first[:len(second)], second[:len(first)])
        self.assertEqual(points.drawn, sum(len(t) for r in rounds for t in r))

    def test_a_dry_pool_says_so(self):
        points = CodePoints()
        points.draw(POOL_SIZE - 2)
        with self.assertRaises(Exhausted):
            points.draw(3)
        points.next_round()
        self.assertEqual(points.draw(2), chr(POOL[0][0]) + chr(POOL[0][0] + 1))


if __name__ == "__main__":
    unittest.main()
