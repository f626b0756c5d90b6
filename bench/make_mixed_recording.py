#!/usr/bin/env python3
# Makes a mixed-music recording for the fep benchmarks: writes a standard MIDI file of a fixed piece
# (piano chords, bass, strings, a lead melody and drums; the same notes on every run; the combo style
# plays electric-piano chords, fingered bass, alto saxophone and drums) and renders it
# with fluidsynth and the General MIDI soundfont into a 44.1 kHz stereo 16-bit WAVE file. Recordings are
# large, so they are made on demand (for example in /tmp), never kept in the tree.
# Needs the packages fluidsynth and fluid-soundfont-gm (scripts/packages.txt).
#
#   make_mixed_recording.py output.wav [seconds] [style]     style: band (default), piano, orchestra, combo
import random
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
TICKS = 480  # per beat
TEMPO = 500000  # microseconds per beat: 120 beats a minute


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track_chunk(events):
    """events: (tick, bytes) in any order; returns an MTrk chunk."""
    body = bytearray()
    last = 0
    for tick, data in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
        body += variable_length(tick - last) + data
        last = tick
    body += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def note(events, channel, start, length, pitch, velocity):
    events.append((start, bytes([0x90 | channel, pitch, velocity])))
    events.append((start + length, bytes([0x80 | channel, pitch, 0])))


def piece(seconds, style):
    rng = random.Random(20261214)
    beats = int(seconds * 2)
    events = [(0, b"\xff\x51\x03" + TEMPO.to_bytes(3, "big"))]
    programs = {"band": (0, 33, 48, 56), "piano": (0, 0, 0, 0), "orchestra": (48, 43, 49, 73),
                "combo": (4, 33, 4, 65)}[style]
    for channel, program in enumerate(programs):
        events.append((0, bytes([0xC0 | channel, program])))
    chords = [(60, 64, 67), (57, 60, 64), (53, 57, 60), (55, 59, 62)]
    scale = [60, 62, 64, 65, 67, 69, 71, 72, 74, 76]
    for bar in range(beats // 4):
        chord = chords[bar % 4]
        start = bar * 4 * TICKS
        for beat in range(4):
            for pitch in chord:
                note(events, 0, start + beat * TICKS, TICKS - 20, pitch, 70 + rng.randrange(20))
        note(events, 1, start, 2 * TICKS - 30, chord[0] - 24, 95)
        note(events, 1, start + 2 * TICKS, 2 * TICKS - 30, chord[2] - 24, 90)
        if style not in ("piano", "combo"):
            for pitch in chord:
                note(events, 2, start, 4 * TICKS - 10, pitch - 12, 60)
        at = start
        while at < start + 4 * TICKS:
            length = rng.choice((TICKS // 2, TICKS, TICKS * 3 // 2))
            note(events, 3, at, length - 15, rng.choice(scale) + 12, 85 + rng.randrange(25))
            at += length
        if style in ("band", "combo"):
            for eighth in range(8):
                tick = start + eighth * TICKS // 2
                note(events, 9, tick, 60, 42, 70)
                if eighth in (0, 4):
                    note(events, 9, tick, 60, 36, 110)
                if eighth in (2, 6):
                    note(events, 9, tick, 60, 38, 100)
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS)
    return header + track_chunk(events)


def main():
    if len(sys.argv) < 2:
        print(__doc__ or "usage: make_mixed_recording.py output.wav [seconds] [style]", file=sys.stderr)
        return 2
    output = Path(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 45.0
    style = sys.argv[3] if len(sys.argv) > 3 else "band"
    with tempfile.TemporaryDirectory() as scratch:
        midi = Path(scratch) / "piece.mid"
        midi.write_bytes(piece(seconds, style))
        subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", "44100", "-T", "wav", "-O", "s16",
                        "-F", str(output), SOUNDFONT, str(midi)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
