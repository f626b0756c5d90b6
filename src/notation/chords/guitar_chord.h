// One guitar voicing of the process-wide chord database, the table itself, standard tuning and the
// suffix vocabulary the text sources are translated from. The table is filled once at engine start-up
// (guitar_chord_database.h) and afterwards read, and its detection work fields written, on the main
// thread only; no lock guards it.
#pragma once

#include <cstdint>
#include <vector>

// One string of a voicing: string 0 is the low E string, string 5 the high E string.
struct GuitarChordString {
    int8_t fret = -1;    // -1 not played, 0 open, n >= 1 a fret counted from the base fret
    uint8_t finger = 0;  // finger number, 0 for none
    uint8_t note = 0;    // MIDI note the string sounds in the voicing, 0 when not played
    float match = 0.0f;  // detection work value, meaningful only inside a scoring call
};

constexpr int kGuitarStringCount = 6;
constexpr int kGuitarChordSuffixCapacity = 16;  // the NUL included
constexpr uint32_t kGuitarChordTableLimit = 65535;

struct GuitarChord {
    char root = 0;          // 'A' to 'G', 0 when the source gave none
    int8_t accidental = 0;  // -1 flat, 0 natural, +1 sharp
    char suffix[kGuitarChordSuffixCapacity] = {};  // empty for a major chord, or "m", "7", "/E", "m/G" ...
    GuitarChordString strings[kGuitarStringCount];
    uint8_t baseFret = 0;  // fret of the diagram's first row
    uint8_t barre1 = 0;
    uint8_t barre2 = 0;
    float score = 0.0f;  // detection score of the latest scoring call
};

// The chord database: at most kGuitarChordTableLimit voicings, empty before loading.
extern std::vector<GuitarChord> GuitarChordTable;

// MIDI notes of the open strings 0 to 5 in standard tuning (E2 A2 D3 G3 B3 E4).
extern const uint8_t GuitarOpenStringNotes[kGuitarStringCount];

struct ChordSuffixAlias {
    const char* source;
    const char* stored;
};
constexpr int kChordSuffixAliasCount = 15;
// Suffixes of the text sources and the names the table stores for them (exact comparison).
extern const ChordSuffixAlias ChordSuffixAliases[kChordSuffixAliasCount];

// The stored form of a source suffix: its alias when one matches exactly, else the suffix itself.
const char* TranslateChordSuffix(const char* suffix);
