// The instrument list every notation test reads: a small "GeneralMIDI.txt" written into a temporary
// Resources folder that KORVO_RESOURCES points at. The lookup keeps the first list it reads for the
// whole process, so every test that looks names up uses this one list.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/test_files.h"

// The over-long name of program 77: longer than either reader's line.
inline const std::string kLongName(5000, 'x');

inline std::string FixtureList() {
    return "// A comment: 5 \"Comment\"\n"
           "1 \"Acoustic Grand Piano\":TREBLE&BASS, \"Piano\"\r\n"
           "3\n"
           "4 \"\n"
           "33 \"Acoustic Bass\":-12:BASS8:POLY_SOME, \"Bass\"\r"
           "\n"
           "34 \"Electric Bass\":-12:15BASS:POLY_MANY, \"Bass Guitar\"\n"
           "40 \"Synth Strings\":TREBLE, \"Synth Strings\"\n"
           "41 \"Viola\":ALTO\n"
           "42 \"Violin Family\", \"Viola\":TREBLE\n"
           "49 \"String Ensemble\", \"Strings\"\n"
           "77 \"" + kLongName + "\"\n"
           "57 \"Trumpet\":+2:TREBLE:POLY_NONE:8TREBLE:ALTO:BASS:TENOR\n"
           "1000 \"Toms\", \"Floor Tom\", \"Open Hi-Hat\", \"Closed Hi-Hat\", \"Perc Loop\"\n"
           "1001 \"Kick Kit\":64=40:50=41:80=40:49=1\n";
}

// Writes the list into folder.
inline void WriteList(const std::string& folder) {
    std::ofstream(folder + "/GeneralMIDI.txt", std::ios::binary) << FixtureList();
}

// Writes the list into a fresh Resources folder and points KORVO_RESOURCES at it (the caller unsets it).
inline void UseFixtureList() {
    const std::string folder = FreshTestFolder("gm_resources");
    WriteList(folder);
    setenv("KORVO_RESOURCES", folder.c_str(), 1);
}
