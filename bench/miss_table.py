#!/usr/bin/python3
# Where the scored benchmark's misses lie, pooled over the pieces of one mode's runs: reads each piece's
# fepped notes that score_fep.py left under the runs folder (no fep is run) and the truth of the set,
# and prints a table of the missed truth notes by what the fep found near them, then the recall by the
# truth note's length, by whether a louder note sounds with it, by the instrument family its channel's
# program names, and whether it re-strikes the note before it; then the found notes matched to nothing.
# Classes of a missed truth note, the first that fits (times in s, pitches of found notes as MIDI numbers
# with their cents; "free": matched to no truth note):
#   unison: a truth note at its pitch struck within 50 ms of it was matched (two instruments on one note);
#   late / early: a free found note within 50 cents starting 50 to 150 ms after / before it;
#   merged: a found note within 50 cents that sounded more than 50 ms before it and still sounds at it
#     (a re-struck note kept as one when the truth note before it has its pitch: "merged re-strike");
#   pitch cents: a free found note starting within 50 ms, 50 to 100 cents off;
#   octave, fifth, semitones: a free found note starting within 50 ms 12 or 24 / 7 or 19 / 1 to 2
#     semitones off (within 50 cents of that);
#   held near: a found note 1 to 2 semitones off sounding from more than 50 ms before it;
#   other pitch: a free found note starting within 50 ms at some other pitch;
#   onset only: found notes start within 50 ms, all at other pitches and matched to other truth notes;
#   late far: a found note within 50 cents starting 150 to 400 ms after it;
#   nothing: none of these.
#
#   miss_table.py [--set /tmp/korvo_scored_set] [--out /tmp/korvo_scored_runs] [--mode 0xFF03]
import argparse
import csv
import sys
from pathlib import Path

import mido
import mir_eval
import numpy

sys.path.insert(0, str(Path(__file__).resolve().parent))
import scored_set  # noqa: E402
from score_fep import ONSET_TOLERANCE, PITCH_TOLERANCE, hz, read_found, read_truth  # noqa: E402

CLASSES = ("unison", "late", "early", "merged re-strike", "merged", "pitch cents", "octave", "fifth", "semitones",
           "held near", "other pitch", "onset only", "late far", "nothing")
EXTRA = ("late", "early", "split", "octave", "fifth", "semitones", "other")
FAMILIES = ("piano", "chromatic perc", "organ", "guitar", "bass", "strings", "ensemble", "brass", "reed", "pipe",
            "synth lead", "synth pad", "synth fx", "ethnic", "percussive", "sound fx")
LENGTHS = ((0.0, 0.1, "< 0.1 s"), (0.1, 0.25, "0.1-0.25 s"), (0.25, 0.5, "0.25-0.5 s"), (0.5, 1e9, ">= 0.5 s"))


def loudness(path, truth):
    """Per truth note: its velocity times its channel's volume and expression (0..1), and its channel's
    program, read from the set's cut MIDI file; notes are paired with the truth by channel, pitch and
    onset."""
    volume, expression, program = {}, {}, {}
    started = {}
    now = 0.0
    midi = mido.MidiFile(path)
    seconds_per_tick = 1.0 / 960.0
    for message in midi.tracks[0]:
        now += message.time * seconds_per_tick
        if message.type == "control_change" and message.control == 7:
            volume[message.channel] = message.value / 127.0
        elif message.type == "control_change" and message.control == 11:
            expression[message.channel] = message.value / 127.0
        elif message.type == "program_change":
            program[message.channel] = message.program
        elif message.type == "note_on" and message.velocity > 0:
            level = message.velocity / 127.0 * volume.get(message.channel, 100 / 127.0) * \
                expression.get(message.channel, 1.0)
            started.setdefault((message.channel, message.note), []).append((round(now, 3), level))
    (intervals, pitches), channels = truth
    levels = numpy.zeros(len(pitches))
    programs = numpy.zeros(len(pitches), dtype=int)
    for i in range(len(pitches)):
        key = (int(channels[i]), int(pitches[i]))
        options = started.get(key, [])
        best = min(options, key=lambda o: abs(o[0] - intervals[i, 0]), default=(0.0, 0.5))
        levels[i] = best[1]
        programs[i] = program.get(int(channels[i]), 0)
    return levels, programs


def channels_of(path):
    with open(path, newline="") as file:
        return numpy.array([int(r["channel"]) for r in csv.DictReader(file)])


def classify(truth, found):
    """The class of each missed truth note (None for a matched one) and of each free found note."""
    (ref_int, ref_midi), (est_int, est_midi) = truth, found
    ref_class = [None] * len(ref_midi)
    est_class = [None] * len(est_midi)
    if len(est_midi) == 0:
        return ["nothing"] * len(ref_midi), est_class
    matching = mir_eval.transcription.match_notes(ref_int, hz(ref_midi), est_int, hz(est_midi),
                                                  onset_tolerance=ONSET_TOLERANCE,
                                                  pitch_tolerance=PITCH_TOLERANCE, offset_ratio=None)
    matched_ref = {r for r, _ in matching}
    matched_est = {e for _, e in matching}
    free = numpy.ones(len(est_midi), dtype=bool)
    free[list(matched_est)] = False
    matched = numpy.zeros(len(ref_midi), dtype=bool)
    matched[list(matched_ref)] = True
    tol = PITCH_TOLERANCE / 100.0

    def near(d, interval):
        return numpy.abs(numpy.abs(d) - interval) <= tol

    for r in range(len(ref_midi)):
        if r in matched_ref:
            continue
        onset = ref_int[r, 0]
        delay = est_int[:, 0] - onset
        d = est_midi - ref_midi[r]
        same = numpy.abs(d) <= tol
        start = numpy.abs(delay) <= ONSET_TOLERANCE
        held = (delay < -ONSET_TOLERANCE) & (est_int[:, 1] > onset)
        if numpy.any(matched & (ref_midi == ref_midi[r]) & (numpy.abs(ref_int[:, 0] - onset) <= ONSET_TOLERANCE)):
            kind = "unison"
        elif numpy.any(free & same & (delay > ONSET_TOLERANCE) & (delay <= 0.15)):
            kind = "late"
        elif numpy.any(free & same & (delay < -ONSET_TOLERANCE) & (delay >= -0.15) & (est_int[:, 1] <= onset)):
            kind = "early"
        elif numpy.any(same & held):
            before = (ref_midi == ref_midi[r]) & (ref_int[:, 0] < onset) & (ref_int[:, 1] >= onset - 0.2)
            kind = "merged re-strike" if numpy.any(before) else "merged"
        elif numpy.any(free & start & (numpy.abs(d) > tol) & (numpy.abs(d) <= 1.0)):
            kind = "pitch cents"
        elif numpy.any(free & start & (near(d, 12) | near(d, 24))):
            kind = "octave"
        elif numpy.any(free & start & (near(d, 7) | near(d, 19))):
            kind = "fifth"
        elif numpy.any(free & start & (numpy.abs(d) > 1.0) & (numpy.abs(d) < 2.5)):
            kind = "semitones"
        elif numpy.any(held & (numpy.abs(d) > tol) & (numpy.abs(d) < 2.5)):
            kind = "held near"
        elif numpy.any(free & start):
            kind = "other pitch"
        elif numpy.any(start):
            kind = "onset only"
        elif numpy.any(same & (delay > 0.15) & (delay <= 0.4)):
            kind = "late far"
        else:
            kind = "nothing"
        ref_class[r] = kind
    missed = numpy.array([c is not None for c in ref_class], dtype=bool)
    for e in range(len(est_midi)):
        if e in matched_est:
            continue
        start = est_int[e, 0]
        d = est_midi[e] - ref_midi
        same = numpy.abs(d) <= tol
        began = start - ref_int[:, 0]
        sounding = (ref_int[:, 0] <= start + ONSET_TOLERANCE) & (ref_int[:, 1] > start)
        if numpy.any(missed & same & (began > ONSET_TOLERANCE) & (began <= 0.15)):
            kind = "late"
        elif numpy.any(missed & same & (began < -ONSET_TOLERANCE) & (began >= -0.15)):
            kind = "early"
        elif numpy.any(same & (began > ONSET_TOLERANCE) & (ref_int[:, 1] > start)):
            kind = "split"
        elif numpy.any(sounding & (near(d, 12) | near(d, 24) | near(d, 36))):
            kind = "octave"
        elif numpy.any(sounding & (near(d, 7) | near(d, 19) | near(d, 28) | near(d, 31))):
            kind = "fifth"
        elif numpy.any(sounding & (numpy.abs(d) > tol) & (numpy.abs(d) < 2.5)):
            kind = "semitones"
        else:
            kind = "other"
        est_class[e] = kind
    return ref_class, est_class


def main():
    parser = argparse.ArgumentParser(description="Tabulates the scored benchmark's misses.")
    parser.add_argument("--set", default="/tmp/korvo_scored_set")
    parser.add_argument("--out", default="/tmp/korvo_scored_runs")
    parser.add_argument("--mode", default="0xFF03")
    args = parser.parse_args()
    rows = []  # (class or None, length, louder, family, re-strike)
    extras = dict.fromkeys(EXTRA, 0)
    found_total = 0
    for name, _, wave, truth_path in scored_set.make_set(Path(args.set)):
        notes = Path(args.out) / args.mode / name / "notes.csv"
        if not notes.exists():
            print(f"{notes} is missing (run score_fep.py first)", file=sys.stderr)
            return 1
        truth, found = read_truth(truth_path), read_found(notes)
        channels = channels_of(truth_path)
        levels, programs = loudness(Path(args.set) / f"{name}.mid", (truth, channels))
        ref_class, est_class = classify(truth, found)
        found_total += len(found[1])
        for kind in est_class:
            if kind is not None:
                extras[kind] += 1
        (ref_int, ref_midi) = truth
        for r in range(len(ref_midi)):
            onset = ref_int[r, 0]
            sounding = (ref_int[:, 0] <= onset + ONSET_TOLERANCE) & (ref_int[:, 1] > onset)
            sounding[r] = False
            louder = bool(numpy.any(sounding & (levels > levels[r] * 1.25)))
            restrike = bool(numpy.any((ref_midi == ref_midi[r]) & (ref_int[:, 0] < onset) &
                                      (ref_int[:, 1] >= onset - 0.2)))
            rows.append((ref_class[r], ref_int[r, 1] - onset, louder, FAMILIES[programs[r] // 8], restrike))
    total = len(rows)
    missed = sum(1 for row in rows if row[0] is not None)
    print(f"mode {args.mode}: {total} truth notes, {missed} missed, {found_total} found")
    print("missed truth notes by what lies near them:")
    for kind in CLASSES:
        count = sum(1 for row in rows if row[0] == kind)
        print(f"  {kind:18s} {count:5d}  {count / max(missed, 1):5.1%}")

    def recall_table(title, key, values):
        print(title)
        for value in values:
            subset = [row for row in rows if key(row) == value]
            if not subset:
                continue
            lost = sum(1 for row in subset if row[0] is not None)
            nothing = sum(1 for row in subset if row[0] == "nothing")
            print(f"  {str(value):18s} {len(subset):5d} notes  recall {1 - lost / len(subset):5.3f}"
                  f"  missed {lost:5d} (nothing near {nothing})")

    recall_table("by length:", lambda row: next(label for lo, hi, label in LENGTHS if lo <= row[1] < hi),
                 [label for _, _, label in LENGTHS])
    recall_table("under a louder note sounding at the onset:", lambda row: row[2], [True, False])
    recall_table("re-strikes the same pitch within 0.2 s of the note before:", lambda row: row[4], [True, False])
    recall_table("by instrument family:", lambda row: row[3], FAMILIES)
    unmatched = sum(extras.values())
    print(f"found notes matched to nothing: {unmatched}")
    for kind in EXTRA:
        print(f"  {kind:18s} {extras[kind]:5d}  {extras[kind] / max(unmatched, 1):5.1%}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
