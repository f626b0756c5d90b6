// Single notes (alone or a series of one program in one run, cut apart) and short phrases of General
// MIDI programs (or of the percussion channel) rendered by fluidsynth from the General MIDI soundfont,
// as mono 16-bit WAVE files: a MIDI file is written, fluidsynth renders it (started with an argument
// vector, no shell) without reverb or chorus, and the stereo render is mixed down to mono. Used by the
// data generators (timbre data, sound library). One thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// file and the stereo render; the file holds the held time and the tail only. Returns false (with a
// line on stderr) when any step fails.
bool RenderNoteToMonoWave(const NoteRender& render, const std::string& workFolder, const std::string& wavePath);

// Renders notes of one program (the first note's) in one fluidsynth run, one after another with time
// for each release to die away, and writes note i as RenderNoteToMonoWave would into wavePaths[i].
// Returns false (with a line on stderr) when any step fails or the lists differ in length.
bool RenderNotesToMonoWaves(const std::vector<NoteRender>& renders, const std::string& workFolder,
                            const std::vector<std::string>& wavePaths);

// One note of a phrase: when it starts and how long it is held, in seconds, its MIDI note and velocity,
// and whether it is played on the percussion channel (a General MIDI drum key) instead of the program.
struct PhraseNote {
    double start = 0.0;
    double held = 0.5;
    uint8_t note = 60;
    uint8_t velocity = 100;
    bool percussion = false;
};

// A phrase to render: the 1-based General MIDI program of its melodic notes, the notes, the length of
// the render in seconds (the file is cut there) and its sample rate.
struct PhraseRender {
    uint8_t program = 1;
    std::vector<PhraseNote> notes;
    double seconds = 1.0;
    uint32_t rate = 44100;
};

// Renders the phrase into a mono 16-bit WAVE file at the phrase's rate at wavePath, using workFolder for the MIDI
// file and the stereo render. Returns false (with a line on stderr) when any step fails.
bool RenderPhraseToMonoWave(const PhraseRender& render, const std::string& workFolder, const std::string& wavePath);
