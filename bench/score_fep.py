#!/usr/bin/python3
# The scored fep benchmark, the yardstick of every engine change: makes the set of scored_set.py (once,
# into the set folder), feps each piece with fep_render_bench in each mode asked for, and prints per
# piece and pooled:
#   note F1, precision and recall: onset within 50 ms, pitch within 50 cents (mir_eval), percussion notes
#     of the fep left out, the drums of the truth too;
#   F1 with offsets as well (within 20 % of the note's length or 50 ms, mir_eval's default);
#   late: of the truth notes missed, the share that the fep found at their pitch (within 50 cents) 50 to
#     150 ms late, as a note it matched to nothing else;
#   >C6: the fep's pitched notes above C6 (MIDI 84) and the truth's;
#   the render of the unedited notes against the input, aligned by the lag fep_render_bench finds: its
#     level (dB), the segmental signal-to-noise ratio (46 ms segments where the input is within 50 dB of
#     its loudest segment, each clamped to -10 .. 35 dB, averaged) and the log-spectral distance (2048-
#     point frames, hop 512, over the same loud frames, both spectra floored 80 dB below the input's
#     loudest bin);
#   the fep's CPU s per audio s, its wall s and the peak resident memory.
# With --misses, under each piece (and pooled) the truth notes missed and the found notes matched to
# nothing, each put in the first class that fits (see MISS_CLASSES and EXTRA_CLASSES).
# Unisons: two instruments that strike the same pitch within 50 ms of each other sound as one note, which
# no transcription can give twice, so the pooled line is followed by the note figures against the truth
# with each such group of truth notes counted once (the earliest onset, the latest offset).
# Pooled: the note figures from the summed counts, CPU over the summed audio, wall summed, memory the
# largest, level, SNR and LSD the median of the pieces. Pieces run one after another.
#
#   score_fep.py [--build build] [--set /tmp/korvo_scored_set] [--out /tmp/korvo_scored_runs]
#                [--modes 0xFF03,0xFF01] [--workers n] [--pieces name,name] [--misses]
import argparse
import csv
import os
import re
import statistics
import subprocess
import sys
from pathlib import Path

import mir_eval
import numpy
from scipy.io import wavfile

sys.path.insert(0, str(Path(__file__).resolve().parent))
import scored_set  # noqa: E402

ONSET_TOLERANCE = 0.05
PITCH_TOLERANCE = 50.0  # cents
LATE_FROM, LATE_TO = 0.05, 0.15
C6 = 84
SEGMENT = 2048
FRAME, HOP = 2048, 512


def hz(midi):
    return 440.0 * 2.0 ** ((numpy.asarray(midi, dtype=float) - 69.0) / 12.0)


def read_truth(path):
    with open(path, newline="") as file:
        rows = list(csv.DictReader(file))
    intervals = numpy.array([[float(r["onset_s"]), float(r["offset_s"])] for r in rows]).reshape(-1, 2)
    return intervals, numpy.array([float(r["midi_note"]) for r in rows])


def merge_unisons(truth):
    """The truth with the notes of one pitch whose onsets lie within the onset tolerance of the group's
    first note counted once: the first onset and the latest offset."""
    intervals, midi = truth
    order = numpy.lexsort((intervals[:, 0], midi))
    kept_intervals, kept_midi = [], []
    for i in order:
        if kept_midi and kept_midi[-1] == midi[i] and intervals[i, 0] - first_onset <= ONSET_TOLERANCE:
            kept_intervals[-1][1] = max(kept_intervals[-1][1], intervals[i, 1])
            continue
        first_onset = intervals[i, 0]
        kept_intervals.append([intervals[i, 0], intervals[i, 1]])
        kept_midi.append(midi[i])
    merged = numpy.array(kept_intervals).reshape(-1, 2)
    by_onset = numpy.argsort(merged[:, 0], kind="stable")
    return merged[by_onset], numpy.array(kept_midi)[by_onset]


def read_found(path):
    """The fep's pitched notes from fep_render_bench's CSV: intervals (s) and pitch as a MIDI number."""
    with open(path, newline="") as file:
        rows = [r for r in csv.DictReader(file) if r["percussion"] == "0"]
    onsets = numpy.array([float(r["onset_s"]) for r in rows])
    # mir_eval wants every note to last; a note the fep closed on its onset frame lasts a millisecond.
    offsets = numpy.maximum(numpy.array([float(r["offset_s"]) for r in rows]), onsets + 0.001)
    pitches = numpy.array([int(r["midi_note"]) + float(r["cents"]) / 100.0 for r in rows])
    return numpy.stack([onsets, offsets], axis=1).reshape(-1, 2), pitches


def note_counts(truth, found):
    """Counts for the pooled figures: truth notes, found notes, matches with and without offsets, late
    misses, misses, notes above C6 found and in the truth."""
    (ref_int, ref_midi), (est_int, est_midi) = truth, found
    counts = {"truth": len(ref_midi), "found": len(est_midi), "above_c6": int(numpy.sum(est_midi >= C6 + 0.5)),
              "truth_above_c6": int(numpy.sum(ref_midi > C6))}
    if len(ref_midi) == 0 or len(est_midi) == 0:
        counts.update(matched=0, matched_offsets=0, late=0, missed=len(ref_midi))
        return counts
    ref_hz, est_hz = hz(ref_midi), hz(est_midi)
    matching = mir_eval.transcription.match_notes(ref_int, ref_hz, est_int, est_hz, onset_tolerance=ONSET_TOLERANCE,
                                                  pitch_tolerance=PITCH_TOLERANCE, offset_ratio=None)
    with_offsets = mir_eval.transcription.match_notes(ref_int, ref_hz, est_int, est_hz,
                                                      onset_tolerance=ONSET_TOLERANCE,
                                                      pitch_tolerance=PITCH_TOLERANCE)
    matched_ref = {r for r, _ in matching}
    free_est = numpy.ones(len(est_midi), dtype=bool)
    free_est[[e for _, e in matching]] = False
    late = 0
    for r in range(len(ref_midi)):
        if r in matched_ref:
            continue
        delay = est_int[:, 0] - ref_int[r, 0]
        cents = numpy.abs(1200.0 * numpy.log2(est_hz / ref_hz[r]))
        if numpy.any(free_est & (cents <= PITCH_TOLERANCE) & (delay > LATE_FROM) & (delay <= LATE_TO)):
            late += 1
    counts.update(matched=len(matching), matched_offsets=len(with_offsets), late=late,
                  missed=len(ref_midi) - len(matching))
    return counts


# A missed truth note, by what the fep found near it (times in s, pitches within 50 cents):
#   unison: a truth note at its pitch struck within 50 ms of it was matched (two instruments on one note,
#     which the fep gives once);
#   late: a found note matched to nothing at its pitch starting 50 to 150 ms after it;
#   merged: a found note at its pitch that already sounded 50 ms before it and still sounds at it;
#   octave: a found note starting within 50 ms at its pitch an octave or two up or down;
#   near: a found note starting within 50 ms one or two semitones from it;
#   held near: a found note one or two semitones from it that already sounded 50 ms before it and still
#     sounds at it (a step of a melody kept in the note before);
#   other pitch: a found note matched to nothing starting within 50 ms at some other pitch (a found note
#     there that another truth note matched is that note's, not a wrong pitch for this one);
#   nothing: none of these.
MISS_CLASSES = ("unison", "late", "merged", "octave", "near", "held near", "other pitch", "nothing")
# A found note matched to nothing, by the truth near it:
#   late: a missed truth note at its pitch that began 50 to 150 ms before it;
#   split: a truth note at its pitch that began more than 50 ms before it and still sounds;
#   harmonic: a truth note sounding at its start whose 2nd to 8th harmonic lies at its pitch;
#   under: a truth note sounding at its start an octave or a fifth above it;
#   ring: a truth note at its pitch or an octave below it that ended less than 1 s before its start (its
#     release or reverb, which the truth ends at the note-off, found again at a later attack);
#   other: none of these (a wrong pitch, or nothing in the truth).
EXTRA_CLASSES = ("late", "split", "harmonic", "under", "ring", "other")
RING_SECONDS = 1.0


def within(cents):
    return numpy.abs(cents) <= PITCH_TOLERANCE


def miss_breakdown(truth, found):
    """Counts of the missed truth notes and of the found notes matched to nothing, by class."""
    (ref_int, ref_midi), (est_int, est_midi) = truth, found
    misses = dict.fromkeys(MISS_CLASSES, 0)
    extras = dict.fromkeys(EXTRA_CLASSES, 0)
    if len(ref_midi) == 0 or len(est_midi) == 0:
        misses["nothing"] = len(ref_midi)
        extras["other"] = len(est_midi)
        return misses, extras
    matching = mir_eval.transcription.match_notes(ref_int, hz(ref_midi), est_int, hz(est_midi),
                                                  onset_tolerance=ONSET_TOLERANCE,
                                                  pitch_tolerance=PITCH_TOLERANCE, offset_ratio=None)
    matched_ref = {r for r, _ in matching}
    matched_est = {e for _, e in matching}
    free_est = numpy.ones(len(est_midi), dtype=bool)
    free_est[list(matched_est)] = False
    matched_truth = numpy.zeros(len(ref_midi), dtype=bool)
    matched_truth[list(matched_ref)] = True
    for r in range(len(ref_midi)):
        if r in matched_ref:
            continue
        onset = ref_int[r, 0]
        delay = est_int[:, 0] - onset
        cents = 100.0 * (est_midi - ref_midi[r])
        semitones = numpy.abs(est_midi - ref_midi[r])
        near_start = numpy.abs(delay) <= ONSET_TOLERANCE
        if numpy.any(matched_truth & (ref_midi == ref_midi[r]) & (numpy.abs(ref_int[:, 0] - onset) <= ONSET_TOLERANCE)):
            kind = "unison"
        elif numpy.any(free_est & within(cents) & (delay > LATE_FROM) & (delay <= LATE_TO)):
            kind = "late"
        elif numpy.any(within(cents) & (delay < -ONSET_TOLERANCE) & (est_int[:, 1] > onset)):
            kind = "merged"
        elif numpy.any(near_start & (within(cents - 1200) | within(cents + 1200) | within(cents - 2400)
                                     | within(cents + 2400))):
            kind = "octave"
        elif numpy.any(near_start & (semitones > 0.5) & (semitones < 2.5)):
            kind = "near"
        elif numpy.any((semitones > 0.5) & (semitones < 2.5) & (delay < -ONSET_TOLERANCE) &
                       (est_int[:, 1] > onset)):
            kind = "held near"
        elif numpy.any(free_est & near_start):
            kind = "other pitch"
        else:
            kind = "nothing"
        misses[kind] += 1
    harmonic_cents = 1200.0 * numpy.log2(numpy.arange(2, 9))
    missed_ref = numpy.ones(len(ref_midi), dtype=bool)
    missed_ref[list(matched_ref)] = False
    for e in range(len(est_midi)):
        if e in matched_est:
            continue
        start = est_int[e, 0]
        cents = 100.0 * (est_midi[e] - ref_midi)
        sounding = (ref_int[:, 0] <= start + ONSET_TOLERANCE) & (ref_int[:, 1] > start)
        began = start - ref_int[:, 0]
        if numpy.any(missed_ref & within(cents) & (began > ONSET_TOLERANCE) & (began <= LATE_TO)):
            kind = "late"
        elif numpy.any(within(cents) & (began > ONSET_TOLERANCE) & (ref_int[:, 1] > start)):
            kind = "split"
        elif numpy.any(sounding[:, None] & within(cents[:, None] - harmonic_cents[None, :])):
            kind = "harmonic"
        elif numpy.any(sounding & (within(cents + 1200) | within(cents + 702))):
            kind = "under"
        elif numpy.any((ref_int[:, 1] <= start) & (ref_int[:, 1] > start - RING_SECONDS) &
                       (within(cents) | within(cents - 1200))):
            kind = "ring"
        else:
            kind = "other"
        extras[kind] += 1
    return misses, extras


def breakdown_lines(misses, extras):
    return ["    missed: " + ", ".join(f"{k} {v}" for k, v in misses.items()),
            "    extra:  " + ", ".join(f"{k} {v}" for k, v in extras.items())]


def scores(counts):
    def f1(m, a, b):
        p, r = (m / a if a else 0.0), (m / b if b else 0.0)
        return p, r, (2 * p * r / (p + r) if p + r else 0.0)

    precision, recall, f = f1(counts["matched"], counts["found"], counts["truth"])
    _, _, f_offsets = f1(counts["matched_offsets"], counts["found"], counts["truth"])
    late = counts["late"] / counts["missed"] if counts["missed"] else 0.0
    return f, precision, recall, f_offsets, late


def mono(path):
    rate, samples = wavfile.read(path)
    scale = 32768.0 if samples.dtype == numpy.int16 else 1.0  # the input is 16-bit, the render float
    samples = samples.astype(numpy.float64) / scale
    return rate, samples.mean(axis=1) if samples.ndim == 2 else samples


def render_figures(input_path, render_path, lag):
    """Segmental SNR and log-spectral distance of the render against the input, render sample m
    against input sample m + lag (fep_render_bench's alignment)."""
    _, x = mono(input_path)
    _, y = mono(render_path)
    start = max(0, -lag)
    n = min(len(y) - start, len(x) - (start + lag))
    if n <= SEGMENT:
        return float("nan"), float("nan")
    x, y = x[start + lag:start + lag + n], y[start:start + n]
    count = n // SEGMENT
    xs, ys = x[:count * SEGMENT].reshape(count, SEGMENT), y[:count * SEGMENT].reshape(count, SEGMENT)
    energy = numpy.sum(xs ** 2, axis=1)
    loud = energy > energy.max() * 1e-5
    noise = numpy.sum((xs - ys) ** 2, axis=1)
    snr = 10.0 * numpy.log10(numpy.maximum(energy[loud], 1e-20) / numpy.maximum(noise[loud], 1e-20))
    segmental = float(numpy.mean(numpy.clip(snr, -10.0, 35.0)))

    window = numpy.hanning(FRAME)
    frames = (n - FRAME) // HOP + 1
    index = numpy.arange(FRAME)[None, :] + HOP * numpy.arange(frames)[:, None]
    px = numpy.abs(numpy.fft.rfft(x[index] * window, axis=1)) ** 2
    py = numpy.abs(numpy.fft.rfft(y[index] * window, axis=1)) ** 2
    floor = px.max() * 1e-8
    frame_energy = numpy.sum(x[index] ** 2, axis=1)
    active = frame_energy > frame_energy.max() * 1e-5
    difference = 10.0 * numpy.log10(numpy.maximum(px[active], floor) / numpy.maximum(py[active], floor))
    lsd = float(numpy.mean(numpy.sqrt(numpy.mean(difference ** 2, axis=1))))
    return segmental, lsd


FIGURES = {
    "fep": re.compile(r"^fep\s+([\d.]+) s wall, ([\d.]+) s CPU, .*?([\d.]+) CPU s per audio s"),
    "input": re.compile(r"^input\s+.*\(([\d.]+) s,"),
    "peak": re.compile(r"^peak resident\s+([\d.]+) MiB"),
    "lag": re.compile(r"^render lag\s+(-?\d+) samples"),
    "level": re.compile(r"^render level\s+([-+\d.]+) dB"),
}


def run_piece(bench, mode, workers, wave, folder):
    folder.mkdir(parents=True, exist_ok=True)
    notes = folder / "notes.csv"
    command = [str(bench), str(wave), str(folder), mode, "--csv", str(notes)]
    if workers:
        command += ["--workers", str(workers)]
    result = subprocess.run(command, capture_output=True, text=True)
    (folder / "bench.txt").write_text(result.stdout + result.stderr)
    figures = {}
    for line in result.stdout.splitlines():
        for key, pattern in FIGURES.items():
            match = pattern.match(line)
            if match:
                figures[key] = [float(v) for v in match.groups()]
    if result.returncode != 0 or "fep" not in figures or not notes.exists():
        raise RuntimeError(f"fep_render_bench failed on {wave} (see {folder / 'bench.txt'})")
    return figures, notes, folder / "fep_render_bench.wav"


def row(name, f, precision, recall, f_offsets, late, above, truth_above, level, snr, lsd, cpu, wall, peak):
    return (f"{name:14s} {f:5.3f} {precision:5.3f} {recall:5.3f} {f_offsets:6.3f} {late:5.2f}"
            f" {above:4d}/{truth_above:<4d} {level:+6.2f} {snr:6.2f} {lsd:5.2f} {cpu:6.3f} {wall:7.2f} {peak:7.1f}")


HEADER = ("piece             F1  prec   rec F1+off  late >C6 fep/truth level  segSNR   LSD  CPU/s  wall s  peak MiB")


def score_mode(bench, mode, workers, pieces, out, misses_wanted):
    print(f"mode {mode}, workers {workers or 'all'}")
    print(HEADER)
    pooled, pooled_unisons = {}, {}
    pooled_misses, pooled_extras = dict.fromkeys(MISS_CLASSES, 0), dict.fromkeys(EXTRA_CLASSES, 0)
    levels, snrs, lsds, audio, cpu, wall, peak = [], [], [], 0.0, 0.0, 0.0, 0.0
    for name, _, wave, truth_path in pieces:
        figures, notes, render = run_piece(bench, mode, workers, wave, out / mode / name)
        truth, found = read_truth(truth_path), read_found(notes)
        counts = note_counts(truth, found)
        for key, value in counts.items():
            pooled[key] = pooled.get(key, 0) + value
        for key, value in note_counts(merge_unisons(truth), found).items():
            pooled_unisons[key] = pooled_unisons.get(key, 0) + value
        level = figures.get("level", [float("nan")])[0]
        snr, lsd = (render_figures(wave, render, int(figures["lag"][0])) if "lag" in figures
                    else (float("nan"), float("nan")))
        seconds = figures["input"][0]
        fep_wall, fep_cpu, per_second = figures["fep"]
        levels.append(level)
        snrs.append(snr)
        lsds.append(lsd)
        audio += seconds
        cpu += fep_cpu
        wall += fep_wall
        peak = max(peak, figures["peak"][0])
        print(row(name, *scores(counts), counts["above_c6"], counts["truth_above_c6"], level, snr, lsd, per_second,
                  fep_wall, figures["peak"][0]), flush=True)
        if misses_wanted:
            misses, extras = miss_breakdown(truth, found)
            for key in MISS_CLASSES:
                pooled_misses[key] += misses[key]
            for key in EXTRA_CLASSES:
                pooled_extras[key] += extras[key]
            print("\n".join(breakdown_lines(misses, extras)), flush=True)
    print(row("pooled", *scores(pooled), pooled["above_c6"], pooled["truth_above_c6"], statistics.median(levels),
              statistics.median(snrs), statistics.median(lsds), cpu / audio if audio else 0.0, wall, peak))
    f, precision, recall, _, _ = scores(pooled_unisons)
    print(f"unisons as one {f:5.3f} {precision:5.3f} {recall:5.3f}   ({pooled_unisons['truth']} truth notes)")
    if misses_wanted:
        print("\n".join(breakdown_lines(pooled_misses, pooled_extras)))
    print(f"  {pooled['truth']} truth notes, {pooled['found']} found, {pooled['matched']} matched, "
          f"{pooled['late']} of {pooled['missed']} misses late; {audio:.1f} s of audio\n", flush=True)


def main():
    parser = argparse.ArgumentParser(description="Scores the fep on the benchmark's set of mixes.")
    parser.add_argument("--build", default="build", help="the build folder holding bench/fep_render_bench")
    parser.add_argument("--set", default="/tmp/korvo_scored_set", help="where the set is made and kept")
    parser.add_argument("--out", default="/tmp/korvo_scored_runs", help="where each fep's files go")
    parser.add_argument("--modes", default="0xFF03", help="analysis modes, comma-separated")
    parser.add_argument("--workers", type=int, default=0, help="processor count the workers follow (0: all)")
    parser.add_argument("--pieces", default="", help="only these pieces, comma-separated")
    parser.add_argument("--misses", action="store_true", help="also the misses and extra notes by class")
    args = parser.parse_args()
    bench = Path(args.build) / "bench" / "fep_render_bench"
    if not os.access(bench, os.X_OK):
        print(f"{bench} is not built (cmake --build {args.build} --target fep_render_bench)", file=sys.stderr)
        return 1
    pieces = scored_set.make_set(Path(args.set))
    if args.pieces:
        wanted = set(args.pieces.split(","))
        pieces = [p for p in pieces if p[0] in wanted]
    for mode in args.modes.split(","):
        score_mode(bench.resolve(), mode, args.workers, pieces, Path(args.out), args.misses)
    return 0


if __name__ == "__main__":
    sys.exit(main())
