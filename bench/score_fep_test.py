#!/usr/bin/python3
# Checks score_fep.py's breakdown of the missed truth notes and of the unmatched found notes on small
# hand-made note lists (no fep is run): each case gives truth notes and found notes (onset s, offset s,
# MIDI note) and the classes they must fall into.
#
#   score_fep_test.py
import sys
import unittest
from pathlib import Path

import numpy

sys.path.insert(0, str(Path(__file__).resolve().parent))
from score_fep import miss_breakdown  # noqa: E402


def notes(*rows):
    intervals = numpy.array([[onset, offset] for onset, offset, _ in rows], dtype=float).reshape(-1, 2)
    return intervals, numpy.array([pitch for _, _, pitch in rows], dtype=float)


# name, truth, found, the misses by class (classes not named: none)
CASES = [
    ("two instruments strike one pitch, the fep gives it once",
     [(1.0, 1.5, 60), (1.01, 1.5, 60)], [(1.0, 1.5, 60)], {"unison": 1}),
    ("a unison is no octave miss even with the octave found too",
     [(1.0, 1.5, 60), (1.02, 1.5, 60)], [(1.0, 1.5, 60), (1.0, 1.5, 72)], {"unison": 1}),
    ("the same pitch struck 100 ms later is a note of its own",
     [(1.0, 1.5, 60), (1.1, 1.5, 60)], [(1.0, 1.5, 60)], {"merged": 1}),
    ("a note starting with it that another truth note matched is not its wrong pitch",
     [(1.0, 1.5, 60), (1.0, 1.5, 67)], [(1.0, 1.5, 67)], {"nothing": 1}),
    ("a found note at a wrong pitch that matched nothing",
     [(1.0, 1.5, 60)], [(1.01, 1.5, 65)], {"other pitch": 1}),
    ("a found note an octave up",
     [(1.0, 1.5, 60)], [(1.0, 1.5, 72)], {"octave": 1}),
]


# name, truth, found, the unmatched found notes by class
EXTRA_CASES = [
    ("the note's release found again at a later attack",
     [(1.0, 1.5, 48), (2.0, 2.5, 62)], [(1.0, 1.5, 48), (2.0, 2.5, 62), (2.0, 2.3, 48)], {"ring": 1}),
    ("the released note's octave found again",
     [(1.0, 1.5, 48), (2.0, 2.5, 64)], [(1.0, 1.5, 48), (2.0, 2.5, 64), (2.0, 2.3, 60)], {"ring": 1}),
    ("a second after the note's end it no longer rings",
     [(1.0, 1.5, 48), (2.6, 3.0, 64)], [(1.0, 1.5, 48), (2.6, 3.0, 64), (2.6, 2.9, 48)], {"other": 1}),
    ("a held note cut in two is a split",
     [(1.0, 2.5, 48)], [(1.0, 1.6, 48), (1.6, 2.5, 48)], {"split": 1}),
]


class MissBreakdown(unittest.TestCase):
    def test_misses(self):
        for name, truth, found, expected in CASES:
            with self.subTest(name):
                misses, _ = miss_breakdown(notes(*truth), notes(*found))
                self.assertEqual({k: v for k, v in misses.items() if v}, expected)

    def test_extras(self):
        for name, truth, found, expected in EXTRA_CASES:
            with self.subTest(name):
                _, extras = miss_breakdown(notes(*truth), notes(*found))
                self.assertEqual({k: v for k, v in extras.items() if v}, expected)


if __name__ == "__main__":
    unittest.main()
