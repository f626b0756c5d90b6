// Single notes of General MIDI programs rendered by fluidsynth from the General MIDI soundfont, as mono
// 16-bit WAVE files: a one-note MIDI file is written, fluidsynth renders it (started with an argument
// vector, no shell) without reverb or chorus, and the stereo render is mixed down to mono. Used by the
// timbre data generator only. One thread.
#pragma once

#include <cstdint>
#include <string>

// The soundfont the notes are rendered from (fluid-soundfont-gm).
constexpr const char* kGeneralMidiSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// One note to render: the 1-based General MIDI program, the MIDI note and velocity, how long the key
// is held and how long the render runs on after its release, in seconds, and the vibrato played on the
// held note: its depth either side of the pitch in cents (0 for none), its rate and when it sets in.
struct NoteRender {
    uint8_t program = 1;
    uint8_t note = 60;
    uint8_t velocity = 100;
    double heldSeconds = 1.0;
    double tailSeconds = 0.3;
    double vibratoCents = 0.0;
    double vibratoHertz = 5.5;
    double vibratoOnsetSeconds = 0.15;
};

// Renders the note into a mono 16-bit 44,100 Hz WAVE file at wavePath, using workFolder for the MIDI
// file and the stereo render; the file holds the held time and the tail only. Returns false (with a line on stderr) when any step fails.
bool RenderNoteToMonoWave(const NoteRender& render, const std::string& workFolder, const std::string& wavePath);
