// The chord-type table and root spelling (see chord_types.h).
#include "notation/chords/chord_types.h"

// Describes chords as sets of semitones above a root and spells a root pitch class as a letter
// with an accidental. Extensions are folded into one octave and each row is sorted upwards, so the
// ninth of "9" is stored as 2 and the thirteenth of "13" as 9. Unused places hold -1, which
// ChordTypeIntervalCount takes as the end of the row.
const ChordType ChordTypeTable[kChordTypeCount] = {
    {"", {0, 4, 7, -1, -1, -1}},        {"m", {0, 3, 7, -1, -1, -1}},
    {"dim", {0, 3, 6, -1, -1, -1}},     {"dim7", {0, 3, 6, 9, -1, -1}},
    {"sus2", {0, 2, 7, -1, -1, -1}},    {"7sus2", {0, 2, 7, 10, -1, -1}},
    {"sus4", {0, 5, 7, -1, -1, -1}},    {"7sus4", {0, 5, 7, 10, -1, -1}},
    {"5", {0, 7, -1, -1, -1, -1}},      {"aug", {0, 4, 8, -1, -1, -1}},
    {"6", {0, 4, 7, 9, -1, -1}},        {"6/9", {0, 2, 4, 7, 9, -1}},
    {"7", {0, 4, 7, 10, -1, -1}},       {"7(b5)", {0, 4, 6, 10, -1, -1}},
    {"aug7", {0, 4, 8, 10, -1, -1}},    {"9", {0, 2, 4, 7, 10, -1}},
    {"9(b5)", {0, 2, 4, 6, 10, -1}},    {"aug9", {0, 2, 4, 8, 10, -1}},
    {"7(b9)", {0, 1, 4, 7, 10, -1}},    {"7(#9)", {0, 3, 4, 7, 10, -1}},
    {"11", {0, 2, 4, 5, 7, 10}},        {"9(#11)", {0, 2, 4, 6, 7, 10}},
    {"13", {0, 2, 4, 7, 9, 10}},        {"maj7", {0, 4, 7, 11, -1, -1}},
    {"maj7(b5)", {0, 4, 6, 11, -1, -1}}, {"maj7(#5)", {0, 4, 8, 11, -1, -1}},
    {"maj9", {0, 2, 4, 7, 11, -1}},     {"maj11", {0, 2, 4, 5, 7, 11}},
    {"maj13", {0, 2, 4, 7, 9, 11}},     {"m6", {0, 3, 7, 9, -1, -1}},
    {"m6/9", {0, 2, 3, 7, 9, -1}},      {"m7", {0, 3, 7, 10, -1, -1}},
    {"m7(b5)", {0, 3, 6, 10, -1, -1}},  {"m9", {0, 2, 3, 7, 10, -1}},
    {"m11", {0, 2, 3, 5, 7, 10}},       {"mM7", {0, 3, 7, 11, -1, -1}},
    {"mM7(b5)", {0, 3, 6, 11, -1, -1}}, {"mM9", {0, 2, 3, 7, 11, -1}},
    {"mM11", {0, 2, 3, 5, 7, 11}},      {"add9", {0, 2, 4, 7, -1, -1}},
    {"m(add9)", {0, 2, 3, 7, -1, -1}},
};

int ChordTypeIntervalCount(const ChordType& type) {
    // A full row such as "11" has no -1, so there only the length bound ends the count, at 6.
    int count = 0;
    while (count < kChordTypeMaxIntervals && type.intervals[count] >= 0) ++count;
    return count;
}

void SpellChordRoot(int pitchClass, int32_t keySignature, char* letter, int8_t* accidental) {
    // The three tables complement each other: a pitch class with 0 here has a letter in both
    // tables below.
    static const char kNaturalLetters[12] = {'C', 0, 'D', 0, 'E', 'F', 0, 'G', 0, 'A', 0, 'B'};
    static const char kFlatLetters[12] = {0, 'D', 0, 'E', 0, 0, 'G', 0, 'A', 0, 'B', 0};
    static const char kSharpLetters[12] = {0, 'C', 0, 'D', 0, 0, 'F', 0, 'G', 0, 'A', 0};
    // The remainder of a negative number is negative or zero in C++, hence the added 12: -1
    // becomes 11, which is B.
    const int pc = ((pitchClass % 12) + 12) % 12;
    // Pitch class 10 becomes B flat with key signature -2, and A sharp with 0 or 3.
    if (kNaturalLetters[pc] != 0) {
        *letter = kNaturalLetters[pc];
        *accidental = 0;
    } else if (keySignature < 0) {
        *letter = kFlatLetters[pc];
        *accidental = -1;
    } else {
        *letter = kSharpLetters[pc];
        *accidental = 1;
    }
}
