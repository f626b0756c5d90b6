// The chord database's table, tuning and suffix aliases (see guitar_chord.h). Main thread.
#include "notation/chords/guitar_chord.h"

#include <cstring>

// Holds the shared voicing table, which starts empty, the standard tuning, and the aliases that
// turn source suffixes into the names used by the chord-type table.
std::vector<GuitarChord> GuitarChordTable;

const uint8_t GuitarOpenStringNotes[kGuitarStringCount] = {40, 45, 50, 55, 59, 64};

const ChordSuffixAlias ChordSuffixAliases[kChordSuffixAliasCount] = {
    {"major", ""},          {"minor", "m"},        {"7b5", "7(b5)"},        {"9b5", "9(b5)"},
    {"7b9", "7(b9)"},       {"7#9", "7(#9)"},      {"9#11", "9(#11)"},      {"maj7b5", "maj7(b5)"},
    {"maj7#5", "maj7(#5)"}, {"m7b5", "m7(b5)"},    {"mmaj7", "mM7"},        {"mmaj7b5", "mM7(b5)"},
    {"mmaj9", "mM9"},       {"mmaj11", "mM11"},    {"madd9", "m(add9)"},
};

const char* TranslateChordSuffix(const char* suffix) {
    for (const ChordSuffixAlias& alias : ChordSuffixAliases) {
        if (std::strcmp(alias.source, suffix) == 0) return alias.stored;
    }
    // This is the caller's own pointer, so the result may live no longer than the argument.
    return suffix;
}
