// Chord groups of the current track: the tables a harmony analysis keeps (chord candidates of notes
// sounding together, with their kind, inversion, root and degrees, and melodic phrases linked to
// them), the identification of a chord from the pitch classes of its notes, and the refresh that edits
// and document switches call, which runs the analysis (document/notes/chord_group_passes.h,
// document/notes/note_phrases.h). Main thread.
#pragma once

#include <cstdint>
#include <vector>

// Bits of NoteChordGroup::kind.
constexpr uint8_t kChordSeventh = 1;        // has a seventh
constexpr uint8_t kChordMajor = 2;          // major triad
constexpr uint8_t kChordMinor = 4;          // minor triad
constexpr uint8_t kChordMajorSeventh = 8;   // the seventh is major
constexpr uint8_t kChordDiminished = 16;    // diminished triad
constexpr uint8_t kChordAugmented = 32;     // augmented triad
// The inversion of a candidate without a chord kind.
constexpr uint8_t kChordNoInversion = 255;
// Most notes of one candidate, most candidates in a progression entry list, most notes of a phrase.
constexpr uint32_t kChordMaxMembers = 32;
constexpr uint32_t kChordProgressionEntries = 9;
constexpr uint32_t kPhraseMaxNotes = 256;

// The degree of a neighbouring candidate in the local key.
struct ChordProgressionEntry {
    int32_t degree;      // pitch class relative to the local key; -1 none
    int32_t chordGroup;  // index in the chord-group table
};

// One chord candidate: notes of the current track that sound together.
struct NoteChordGroup {
    uint32_t members[kChordMaxMembers];  // note indexes of list 0
    uint8_t memberCount;
    float start;                         // seconds
    float end;
    uint8_t kind;                        // kChord* bits; 0 none
    uint8_t inversion;                   // 0..3, kChordNoInversion without a kind
    uint16_t pitchClassMask;             // bit k: a member has pitch class k
    int8_t root;                         // pitch class of the root; -1 none
    uint8_t majorKey;                    // 1 when the local key is major
    uint8_t resultA;                     // result flags of the evaluation passes
    uint8_t resultB;
    ChordProgressionEntry progression[kChordProgressionEntries];  // the candidate and its neighbours
    uint8_t ownEntry;                    // which entry is the candidate's own
};

// A melodic phrase: a run of notes linked to the chords holding them.
struct NotePhrase {
    uint32_t notes[kPhraseMaxNotes];
    uint32_t count;
    uint8_t state;  // 255: a free record
};

// The two tables of the analysis; empty until AnalyseHarmony fills them.
extern std::vector<NoteChordGroup> NoteChordGroupTable;
extern std::vector<NotePhrase> NotePhraseTable;

// Called after edits, document switches and recognition; the analysis is not kept up to date by the
// program (nothing reads its tables yet), so this does nothing.
void NoteChordGroupsRefresh();

// Rebuilds both tables from the current track (empty without one): the chord groups and the phrases.
void AnalyseHarmony();

// The kind and inversion of a pitch-class mask (bit k = pitch class k): the mask rotated down to its
// lowest class is looked up among the triads (major, minor, diminished, augmented) and seventh chords
// (dominant, major, minor, minor-major, half-diminished, diminished, augmented-major) in root position
// and every inversion. Fewer than 3 classes, or a shape not in the table, give kind 0 and
// kChordNoInversion. Returns the kind.
uint8_t ChordKindOfMask(uint16_t mask, uint8_t* inversion);

// The root pitch class of the chord of a pitch-class mask, from the kind and inversion ChordKindOfMask
// gave it (its lowest class is that inversion's chord tone); -1 for kind 0 or a kind and inversion the
// mask does not have.
int8_t ChordRootOf(uint16_t mask, uint8_t kind, uint8_t inversion);
