#!/usr/bin/python3
# The scored benchmark's set of mixes: ten pieces of different kinds cut to 30 s from MIDI files that
# Debian packages ship (openttd-openmsx, planetblupi-music-midi), each rendered with fluidsynth and the
# General MIDI soundfont as make_mixed_recording.py does, beside its truth notes (the cut's pitched
# notes: onset and offset seconds, MIDI note, channel). The set is made once into a folder and reused;
# score_fep.py runs the fep on it and scores the notes. Needs the packages in scripts/packages.txt.
#
#   scored_set.py folder      makes the pieces missing from folder and lists them
import csv
import subprocess
import sys
from pathlib import Path

import mido
import numpy
from scipy.io import wavfile

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
OPENMSX = "/usr/share/games/openttd/baseset/openmsx/"
BLUPI = "/usr/share/planetblupi/music/"
SECONDS = 30.0
TAIL_SECONDS = 2.0  # of release and reverb kept after the cut's end
FADE_SECONDS = 0.1
TICKS = 480  # per beat; at 120 beats a minute a tick is 1/960 s
TEMPO = 500000
DRUM_CHANNEL = 9

WITHOUT_DRUMS = frozenset(range(16)) - {DRUM_CHANNEL}

# name, kind, MIDI file, start of the cut (s), channels kept (None: all)
PIECES = [
    ("piano", "three pianos (the piece without its drums)", OPENMSX + "moo_redfarn.mid", 10.0, WITHOUT_DRUMS),
    ("harp_whistles", "harp, ocarina and bottle", OPENMSX + "wood_whistles.mid", 10.0, None),
    ("strings_organ", "tremolo strings, harp and organ", OPENMSX + "harp_harmony.mid", 30.0, None),
    ("folk_band", "harp, flute, string ensemble, bass, drums", OPENMSX + "linns_basket.mid", 20.0, None),
    ("blues", "piano, guitar, drums", OPENMSX + "city_blues_redfarn.mid", 10.0, None),
    ("boogie", "piano, pan flute, guitar, drums", OPENMSX + "boogi_marabi_redfarn.mid", 20.0, None),
    ("big_band", "pianos, brass, saxophones, bass, guitar, drums", OPENMSX + "keep_on_rolling.mid", 10.0, None),
    ("rock", "overdriven guitars, synth bass, drums", OPENMSX + "chuggachugga.mid", 10.0, None),
    ("synth_game", "synth lead, synth bass, brass, drums", OPENMSX + "ttsong_iii_imuh3.mid", 10.0, None),
    ("chip_game", "square lead, synth bass, drums", BLUPI + "music005.mid", 15.0, None),
]


def cut(source, start, seconds, channels):
    """The notes and controls of source from start for seconds, as a type-0 MIDI file at a fixed tempo,
    and the truth notes (onset s, offset s, MIDI note, channel) of its pitched channels. Notes sounding
    at the start are left out, notes sounding at the end end there; the controls and programs before
    the start are sent at its beginning."""
    end = start + seconds
    events = []  # (seconds from the cut's start, message), in the source's order
    sounding = {}  # (channel, note) -> onsets, oldest first
    truth = []
    now = 0.0
    for message in mido.MidiFile(source):
        now += message.time
        if now >= end:
            break
        if message.is_meta:
            continue
        if message.type == "sysex":
            events.append((max(0.0, now - start), message))
            continue
        if channels is not None and message.channel not in channels:
            continue
        at = now - start
        if message.type == "note_on" and message.velocity > 0:
            if at >= 0.0:
                sounding.setdefault((message.channel, message.note), []).append(at)
                events.append((at, message))
        elif message.type in ("note_on", "note_off"):
            onsets = sounding.get((message.channel, message.note))
            if onsets:
                onset = onsets.pop(0)
                events.append((at, mido.Message("note_off", channel=message.channel, note=message.note)))
                truth.append((onset, at, message.note, message.channel))
        else:
            events.append((max(0.0, at), message))
    for (channel, note), onsets in sounding.items():
        for onset in onsets:
            events.append((seconds, mido.Message("note_off", channel=channel, note=note)))
            truth.append((onset, seconds, note, channel))
    track = mido.MidiTrack()
    track.append(mido.MetaMessage("set_tempo", tempo=TEMPO, time=0))
    last = 0
    # Events on one tick keep the source's order, so a note that rounds to no length still ends after it
    # starts and a re-struck note's end comes before its new start.
    ticks = [round(at * 960) for at, _ in events]
    for index in sorted(range(len(events)), key=lambda i: (ticks[i], i)):
        tick, message = ticks[index], events[index][1]
        track.append(message.copy(time=tick - last))
        last = tick
    midi = mido.MidiFile(type=0, ticks_per_beat=TICKS)
    midi.tracks.append(track)
    pitched = sorted(n for n in truth if n[3] != DRUM_CHANNEL and n[1] > n[0])
    return midi, pitched


def trim(path, seconds):
    """Cuts the WAVE file at path to seconds, fading out over its last FADE_SECONDS: some sounds ring on
    for half a minute after their last note, which would only lengthen the fep."""
    rate, samples = wavfile.read(path)
    frames = min(len(samples), int(seconds * rate))
    fade = int(FADE_SECONDS * rate)
    kept = samples[:frames].astype(numpy.float64)
    kept[frames - fade:] *= numpy.linspace(1.0, 0.0, fade)[:, None]
    wavfile.write(path, rate, numpy.round(kept).astype(numpy.int16))


def make_piece(folder, name, source, start, channels):
    """Writes name.mid, name.wav and name.notes.csv into folder unless the WAVE file is there."""
    wave = folder / f"{name}.wav"
    if wave.exists():
        return wave
    midi, truth = cut(source, start, SECONDS, channels)
    midi_path = folder / f"{name}.mid"
    midi.save(midi_path)
    with open(folder / f"{name}.notes.csv", "w", newline="") as file:
        writer = csv.writer(file)
        writer.writerow(["onset_s", "offset_s", "midi_note", "channel"])
        for onset, offset, note, channel in truth:
            writer.writerow([f"{onset:.6f}", f"{offset:.6f}", note, channel])
    partial = folder / f"{name}.partial.wav"
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", "44100", "-T", "wav", "-O", "s16",
                    "-F", str(partial), SOUNDFONT, str(midi_path)], check=True)
    trim(partial, SECONDS + TAIL_SECONDS)
    partial.rename(wave)
    return wave


def make_set(folder):
    """Makes the missing pieces; returns (name, kind, wave path, truth path) for each."""
    folder.mkdir(parents=True, exist_ok=True)
    pieces = []
    for name, kind, source, start, channels in PIECES:
        wave = make_piece(folder, name, source, start, channels)
        pieces.append((name, kind, wave, folder / f"{name}.notes.csv"))
    return pieces


def main():
    if len(sys.argv) != 2:
        print("usage: scored_set.py folder", file=sys.stderr)
        return 2
    for name, kind, wave, truth in make_set(Path(sys.argv[1])):
        with open(truth) as file:
            notes = sum(1 for _ in file) - 1
        print(f"{name:14s} {notes:5d} notes  {kind}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
