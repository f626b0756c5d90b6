#!/usr/bin/python3
# Writes the guitar chord data "Guitar Chords.json" and "Additional Chords.csv" into resources/Resources
# from the detection's chord-type table and standard tuning alone: for every root spelling and chord
# type, a few playable shapes (four-fret window, base frets 1 to 12, every tone sounding, the fifth
# optional from five tones, the root lowest, at most four fingers, a barre counting as one finger).
# The CSV adds slash forms of major and minor triads and a few fingering corrections of JSON shapes.
# Run by hand (python3 generate/chord_data/generate_chord_data.py); the build turns the two files into
# "GuitarChords.dat" with the program's own loader and writer.
import itertools
import json
import os
import sys

OPEN_STRINGS = [40, 45, 50, 55, 59, 64]

CHORD_TYPES = [
    ("", [0, 4, 7]), ("m", [0, 3, 7]), ("dim", [0, 3, 6]), ("dim7", [0, 3, 6, 9]),
    ("sus2", [0, 2, 7]), ("7sus2", [0, 2, 7, 10]), ("sus4", [0, 5, 7]), ("7sus4", [0, 5, 7, 10]),
    ("5", [0, 7]), ("aug", [0, 4, 8]), ("6", [0, 4, 7, 9]), ("6/9", [0, 2, 4, 7, 9]),
    ("7", [0, 4, 7, 10]), ("7(b5)", [0, 4, 6, 10]), ("aug7", [0, 4, 8, 10]), ("9", [0, 2, 4, 7, 10]),
    ("9(b5)", [0, 2, 4, 6, 10]), ("aug9", [0, 2, 4, 8, 10]), ("7(b9)", [0, 1, 4, 7, 10]),
    ("7(#9)", [0, 3, 4, 7, 10]), ("11", [0, 2, 4, 5, 7, 10]), ("9(#11)", [0, 2, 4, 6, 7, 10]),
    ("13", [0, 2, 4, 7, 9, 10]), ("maj7", [0, 4, 7, 11]), ("maj7(b5)", [0, 4, 6, 11]),
    ("maj7(#5)", [0, 4, 8, 11]), ("maj9", [0, 2, 4, 7, 11]), ("maj11", [0, 2, 4, 5, 7, 11]),
    ("maj13", [0, 2, 4, 7, 9, 11]), ("m6", [0, 3, 7, 9]), ("m6/9", [0, 2, 3, 7, 9]),
    ("m7", [0, 3, 7, 10]), ("m7(b5)", [0, 3, 6, 10]), ("m9", [0, 2, 3, 7, 10]),
    ("m11", [0, 2, 3, 5, 7, 10]), ("mM7", [0, 3, 7, 11]), ("mM7(b5)", [0, 3, 6, 11]),
    ("mM9", [0, 2, 3, 7, 11]), ("mM11", [0, 2, 3, 5, 7, 11]), ("add9", [0, 2, 4, 7]),
    ("m(add9)", [0, 2, 3, 7]),
]

# Suffixes as the text sources write them, where the table's name has another source form.
SOURCE_SUFFIX = {
    "": "major", "m": "minor", "7(b5)": "7b5", "9(b5)": "9b5", "7(b9)": "7b9", "7(#9)": "7#9",
    "9(#11)": "9#11", "maj7(b5)": "maj7b5", "maj7(#5)": "maj7#5", "m7(b5)": "m7b5", "mM7": "mmaj7",
    "mM7(b5)": "mmaj7b5", "mM9": "mmaj9", "mM11": "mmaj11", "m(add9)": "madd9",
}

LETTERS = "CDEFGAB"
NATURAL_CLASS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
ROOTS = ["C", "C#", "Db", "D", "D#", "Eb", "E", "F", "F#", "Gb", "G", "G#", "Ab", "A", "A#", "Bb", "B"]
SHAPES_PER_CHORD = 4


def pitch_class(name):
    pc = NATURAL_CLASS[name[0]]
    if name[1:] == "#":
        pc += 1
    if name[1:] == "b":
        pc -= 1
    return pc % 12


def fingering(frets):
    """Fingers and barres of relative frets (-1 muted, 0 open): None when more than four fingers."""
    fretted = [(f, s) for s, f in enumerate(frets) if f > 0]
    if not fretted:
        return [0] * 6, []
    lowest = min(f for f, _ in fretted)
    on_lowest = [s for f, s in fretted if f == lowest]
    barre = False
    if len(on_lowest) >= 2:
        first, last = on_lowest[0], on_lowest[-1]
        barre = all(frets[s] >= lowest for s in range(first, last + 1))
    fingers = [0] * 6
    others = sorted((f, s) for f, s in fretted if not (barre and f == lowest))
    next_finger = 2 if barre else 1
    if barre:
        for s in on_lowest:
            fingers[s] = 1
    for f, s in others:
        if next_finger > 4:
            return None
        fingers[s] = next_finger
        next_finger += 1
    return fingers, ([lowest] if barre else [])


def shapes(root_pc, intervals, bass_pc=None):
    """Playable shapes of the chord, best first: (base fret, relative frets, fingers, barres, notes)."""
    tones = {(root_pc + i) % 12 for i in intervals}
    required = set(tones)
    if len(intervals) >= 5 and 7 in intervals:
        required.discard((root_pc + 7) % 12)
    lowest_pc = root_pc if bass_pc is None else bass_pc
    found = []
    for base in range(1, 13):
        options = []
        for s in range(6):
            choice = [-1]
            if base == 1 and OPEN_STRINGS[s] % 12 in tones:
                choice.append(0)
            for rel in range(1, 5):
                if (OPEN_STRINGS[s] + base + rel - 1) % 12 in tones:
                    choice.append(rel)
            options.append(choice)
        for frets in itertools.product(*options):
            played = [s for s in range(6) if frets[s] >= 0]
            if len(played) < max(3, min(len(required), 6)) and not (len(tones) == 2 and len(played) >= 2):
                continue
            # Muted strings only below the lowest played one: the played strings are adjacent.
            if played[-1] - played[0] + 1 != len(played):
                continue
            if base > 1 and min((f for f in frets if f > 0), default=0) != 1:
                continue
            notes = [OPEN_STRINGS[s] + (frets[s] + base - 1 if frets[s] > 0 else 0) for s in played]
            if notes[0] % 12 != lowest_pc or min(notes) != notes[0]:
                continue
            if not required <= {n % 12 for n in notes}:
                continue
            result = fingering(list(frets))
            if result is None:
                continue
            fingers, barres = result
            used = sum(1 for f in fingers if f > 0)
            cost = (6 - len(played)) * 2 + len(set(f for f in fingers if f > 0)) + base * 0.5 - 0.1 * used
            found.append((cost, base, list(frets), fingers, barres, notes))
    found.sort(key=lambda shape: (shape[0], shape[1], shape[2]))
    chosen = []
    for shape in found:
        # A few shapes, spread over the neck: one per base fret region.
        if any(abs(shape[1] - other[1]) < 3 for other in chosen):
            continue
        chosen.append(shape)
        if len(chosen) == SHAPES_PER_CHORD:
            break
    return [shape[1:] for shape in chosen]


def spelled(root, steps, target_pc):
    """The note name steps letters above root that sounds target_pc; None when it needs two signs."""
    letter = LETTERS[(LETTERS.index(root[0]) + steps) % 7]
    difference = (target_pc - NATURAL_CLASS[letter] + 6) % 12 - 6
    return {0: letter, 1: letter + "#", -1: letter + "b"}.get(difference)


def csv_line(key, suffix, barres, base, fingers, frets):
    return ",".join([key, suffix, " ".join(map(str, barres)), str(base), " ".join(map(str, fingers)),
                     " ".join(map(str, frets))])


def main():
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "Resources")
    by_class = {}
    chords = []
    for root in ROOTS:
        pc = pitch_class(root)
        for name, intervals in CHORD_TYPES:
            key = (pc, name)
            if key not in by_class:
                by_class[key] = shapes(pc, intervals)
            for base, frets, fingers, barres, notes in by_class[key]:
                chords.append({"key": root, "suffix": SOURCE_SUFFIX.get(name, name), "frets": frets,
                               "fingers": fingers, "baseFret": base, "barres": barres, "midi": notes})
    with open(os.path.join(resources, "Guitar Chords.json"), "w", encoding="utf-8") as out:
        json.dump(chords, out, separators=(",", ":"))
        out.write("\n")

    lines = ["key,suffix,barres,baseFret,fingers,frets"]
    for root in ROOTS:
        pc = pitch_class(root)
        for prefix, intervals in (("", [0, 4, 7]), ("m", [0, 3, 7])):
            for steps, interval in ((2, intervals[1]), (4, 7)):
                bass = spelled(root, steps, (pc + interval) % 12)
                if bass is None:
                    continue
                for base, frets, fingers, barres, _ in shapes(pc, intervals, (pc + interval) % 12)[:2]:
                    lines.append(csv_line(root, prefix + "/" + bass, barres, base, fingers, frets))
    # Corrections: barred JSON shapes of four fretted strings or fewer are played with one finger each.
    corrections = 0
    for chord in chords:
        fretted = [s for s, f in enumerate(chord["frets"]) if f > 0]
        if not chord["barres"] or len(fretted) > 4 or corrections == 6:
            continue
        order = sorted(fretted, key=lambda s: (chord["frets"][s], s))
        fingers = [0] * 6
        for finger, s in enumerate(order, start=1):
            fingers[s] = finger
        lines.append(csv_line(chord["key"], chord["suffix"], [], chord["baseFret"], fingers, chord["frets"]))
        corrections += 1
    with open(os.path.join(resources, "Additional Chords.csv"), "w", encoding="utf-8", newline="") as out:
        out.write("\r\n".join(lines) + "\r\n")
    print(f"{len(chords)} voicings, {len(lines) - 1} additional rows")


if __name__ == "__main__":
    main()
