// The 41 chord types the chord detection matches (names compared with the chord database's suffixes,
// so order and names matter) and the spelling of a root pitch class as the database spells roots.
// Constant tables; any thread.
#pragma once

#include <cstdint>

constexpr int kChordTypeCount = 41;
constexpr int kChordTypeMaxIntervals = 6;

struct ChordType {
    const char* name;                         // at most 15 characters; empty for major
    int8_t intervals[kChordTypeMaxIntervals];  // semitones above the root, ended by the first -1
};

extern const ChordType ChordTypeTable[kChordTypeCount];

// Number of intervals of the type (up to the first -1).
int ChordTypeIntervalCount(const ChordType& type);

// Root letter and accidental of a pitch class (0 = C): naturals as such; the others as flats of the
// letter above with a negative key signature, else as sharps of the letter below.
void SpellChordRoot(int pitchClass, int32_t keySignature, char* letter, int8_t* accidental);
