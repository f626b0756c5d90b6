// The instrument kind a file's name announces for a stem: "Song_vocals.wav" is a vocal stem, "Bass.wav"
// a bass stem. Reads only the name; any thread.
#pragma once

#include <cstdint>

// The stem kinds a name gives (the Fepper's single-instrument kinds).
constexpr int32_t kStemKindNone = -1;
constexpr int32_t kStemKindEffects = 0;
constexpr int32_t kStemKindVoice = 1;
constexpr int32_t kStemKindBass = 3;
constexpr int32_t kStemKindOther = 5;
constexpr int32_t kStemKindDrums = 7;

// The kind of the last word of the file name (without folder and extension, trailing "]" and ")"
// dropped; at least 4 characters left): the run of letters at its end, which must be the whole name or
// follow a space, "(", "[" or "_", and have at least 3 letters. Compared ignoring case: "vocal", "voice"
// give 1; "bass" 3; "drums", "perc", "percussion" 7; "effect", "sfx" 0; "other", "piano", "guitar",
// "synth", "sax" and the other instrument words 5. A word ending in "s" that matches nothing is tried
// once more without it ("vocals", "strings"). kStemKindNone otherwise.
int32_t FepperStemKindFromName(const char16_t* path);
