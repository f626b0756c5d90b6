#!/usr/bin/env python3
# Compares two note lists that fep_render_bench wrote with --csv (a fep of the same recording before and
# after a change): the note count, and note by note (in order of onset, layer, percussion flag and pitch)
# the onset, layer and percussion flag exactly and the pitch within 0.1 cent. Offsets are not compared:
# with several workers the end of a percussion note may differ from run to run. Prints the first
# differences; exits 1 when the lists differ.
#
#   compare_notes.py before.csv after.csv
import csv
import sys


def read(path):
    with open(path, newline="") as file:
        rows = list(csv.DictReader(file))
    notes = [(float(r["onset_s"]), int(r["layer"]), int(r["percussion"]), int(r["midi_note"]) * 100 + float(r["cents"]))
             for r in rows]
    return sorted(notes)


def main():
    if len(sys.argv) != 3:
        print("usage: compare_notes.py before.csv after.csv", file=sys.stderr)
        return 2
    before, after = read(sys.argv[1]), read(sys.argv[2])
    if len(before) != len(after):
        print(f"note count differs: {len(before)} before, {len(after)} after")
        return 1
    differences = 0
    for i, (a, b) in enumerate(zip(before, after)):
        if abs(a[0] - b[0]) > 1e-6 or a[1] != b[1] or a[2] != b[2] or abs(a[3] - b[3]) > 0.1 + 0.005:
            differences += 1
            if differences <= 10:
                print(f"note {i}: before {a}, after {b}")
    print(f"{len(before)} notes, {differences} differ")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
