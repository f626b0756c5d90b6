#!/usr/bin/python3
# How many of the fep's unmatched found notes the drums give: renders each scored piece's drum channel
# alone (once, into drums/ in the set folder, as scored_set.py renders the pieces), feps it with
# fep_render_bench and counts the pitched notes of a score_fep.py run that matched no truth note and that
# the fep also gives on the drums alone (onset within 50 ms, pitch within 50 cents), per piece and by the
# drum note struck nearest to them. The truth leaves the drum channel out, so each of these is an extra
# note made of a drum sound (a kick's low tail, a conga, a cowbell).
#
#   drum_stem_notes.py [--build build] [--set /tmp/korvo_scored_set] [--out /tmp/korvo_scored_runs]
#                      [--mode 0xFF03] [--workers n]
import argparse
import collections
import os
import sys
from pathlib import Path

import mido
import mir_eval
import numpy

sys.path.insert(0, str(Path(__file__).resolve().parent))
import scored_set  # noqa: E402
from score_fep import ONSET_TOLERANCE, PITCH_TOLERANCE, hz, read_found, read_truth, run_piece  # noqa: E402


def drum_hits(path):
    """(seconds, drum note) of each drum stroke in a cut MIDI file (a tick is 1/960 s there)."""
    hits, now = [], 0.0
    for message in mido.MidiFile(path).tracks[0]:
        now += message.time / 960.0
        if message.type == "note_on" and message.velocity > 0 and message.channel == scored_set.DRUM_CHANNEL:
            hits.append((now, message.note))
    return hits


def unmatched(truth, found):
    """Indices of the found notes matched to no truth note."""
    (ref_int, ref_midi), (est_int, est_midi) = truth, found
    if len(ref_midi) == 0:
        return list(range(len(est_midi)))
    matching = mir_eval.transcription.match_notes(ref_int, hz(ref_midi), est_int, hz(est_midi),
                                                  onset_tolerance=ONSET_TOLERANCE,
                                                  pitch_tolerance=PITCH_TOLERANCE, offset_ratio=None)
    matched = {e for _, e in matching}
    return [e for e in range(len(est_midi)) if e not in matched]


def main():
    parser = argparse.ArgumentParser(description="Counts the unmatched found notes the drums alone give.")
    parser.add_argument("--build", default="build", help="the build folder holding bench/fep_render_bench")
    parser.add_argument("--set", default="/tmp/korvo_scored_set")
    parser.add_argument("--out", default="/tmp/korvo_scored_runs", help="score_fep.py's runs folder")
    parser.add_argument("--mode", default="0xFF03")
    parser.add_argument("--workers", type=int, default=0)
    args = parser.parse_args()
    bench = (Path(args.build) / "bench" / "fep_render_bench").resolve()
    if not os.access(bench, os.X_OK):
        print(f"{bench} is not built", file=sys.stderr)
        return 1
    folder = Path(args.set) / "drums"
    folder.mkdir(parents=True, exist_ok=True)
    by_drum = collections.Counter()
    total_free = total_drums = 0
    print("piece          free found  also on the drums  drum notes struck nearest (note: count)")
    for name, _, source, start, channels in scored_set.PIECES:
        notes = Path(args.out) / args.mode / name / "notes.csv"
        if not notes.exists():
            print(f"{notes} is missing (run score_fep.py first)", file=sys.stderr)
            return 1
        found = read_found(notes)
        free = unmatched(read_truth(Path(args.set) / f"{name}.notes.csv"), found)
        total_free += len(free)
        hits = []
        if channels is None or scored_set.DRUM_CHANNEL in channels:
            wave = scored_set.make_piece(folder, name, source, start, {scored_set.DRUM_CHANNEL})
            hits = drum_hits(folder / f"{name}.mid")
        counts = collections.Counter()
        if hits:
            _, drum_notes, _ = run_piece(bench, args.mode, args.workers, wave, folder / "runs" / args.mode / name)
            drum_int, drum_midi = read_found(drum_notes)
            times = numpy.array([t for t, _ in hits])
            (est_int, est_midi) = found
            for e in free:
                near = numpy.abs(drum_int[:, 0] - est_int[e, 0]) <= ONSET_TOLERANCE
                if numpy.any(near & (numpy.abs(drum_midi - est_midi[e]) * 100.0 <= PITCH_TOLERANCE)):
                    counts[hits[int(numpy.argmin(numpy.abs(times - est_int[e, 0])))][1]] += 1
        drums = sum(counts.values())
        total_drums += drums
        by_drum += counts
        nearest = ", ".join(f"{note}: {count}" for note, count in counts.most_common(4))
        print(f"{name:14s} {len(free):10d} {drums:18d}  {nearest}")
    print(f"pooled         {total_free:10d} {total_drums:18d}  "
          + ", ".join(f"{note}: {count}" for note, count in by_drum.most_common(8)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
