// The roads' recording: eight seconds of a two-voice mix (a piano melody in quarter notes over a
// fingered bass in half notes, 120 beats a minute, four bars of 4/4), written as a standard MIDI file
// from the note table below and rendered with fluidsynth and the General MIDI soundfont into a 44.1 kHz
// stereo 16-bit WAVE file. Rendered once per build (kept in the build's road cache) and copied into each
// test process' temporary home; needs the packages fluidsynth and fluid-soundfont-gm.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One note of the mix as it was written.
struct MixNote {
    int channel;           // 0 piano, 1 bass
    double startSeconds;
    double endSeconds;
    int pitch;             // MIDI number, 60 = middle C
};

struct FixtureMix {
    std::filesystem::path wave;  // the rendered mix, cut to the notes' end and a short release
    std::filesystem::path midi;  // the notes it was rendered from
    std::vector<MixNote> notes;  // in start order
    double seconds = 0.0;        // the WAVE file's length
};

// The mix, made on first call; an empty wave path (and the reason in *why) when it could not be made.
const FixtureMix& RoadFixtureMix(std::string* why);
