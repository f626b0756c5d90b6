// The timbre store: the trained examples instrument recognition compares notes with, as process-wide
// tables of up to 2,048 groups (one per taught note) and 16,384 descriptions (harmonic amplitudes and
// relative phases of one window, each owned by a group). Filled at start-up from the timbre training
// data (recognition/timbre_data_file.h). Relies on document/note_data.h for a group's note copy.
// Written on the main thread before recognition runs; read by recognition workers afterwards.
#pragma once

#include <cstdint>

struct DLNoteData;

// Capacities of the store's two tables, and the most harmonics one description holds.
constexpr uint32_t kTimbreGroupCapacity = 2048;
constexpr uint32_t kTimbreDescriptionCapacity = 16384;
constexpr uint32_t kTimbreHarmonicLimit = 48;
// Units of a group's document name, terminator included.
constexpr uint32_t kTimbreGroupNameUnits = 128;

// One taught note. Owned by TimbreGroupTable (malloc-family record).
struct TimbreGroup {
    uint8_t note;                            // MIDI note of the taught note's mean pitch
    uint32_t typeId;                         // instrument type id
    uint8_t level;                           // confidence level 1..5 of the example
    DLNoteData* sourceNote;                  // copy of the taught body, owned; null when read from file
    char16_t name[kTimbreGroupNameUnits];    // the document the note came from
    float startTime;                         // seconds: the note's start in that document
    float hitScore;                          // summed best-match scores of the running recognition
    uint8_t mark;                            // bit 0: left out of matching unless all are searched
};

// One stored description. Owned by TimbreDescriptionTable (malloc-family record).
struct TimbreDescription {
    uint8_t count;                               // harmonics described, at most 48
    float amplitude[kTimbreHarmonicLimit];       // mean amplitude of harmonic k + 1
    float phase[kTimbreHarmonicLimit];           // relative phase, radians within +-pi/(k+1); [0] is 0
    float inharmonicityRatio;                    // the note's inharmonicity / the expected one
    int32_t groupIndex;                          // owning group, an index into TimbreGroupTable
};

// The two tables and their counts; entries below the count are never null.
// Interim: only the tables the training data fill; the description builder, the similarity measure,
// the store search and the training undo buffer come with instrument recognition.
extern TimbreGroup* TimbreGroupTable[kTimbreGroupCapacity];
extern uint32_t TimbreGroupCount;
extern TimbreDescription* TimbreDescriptionTable[kTimbreDescriptionCapacity];
extern uint32_t TimbreDescriptionCount;

// Frees the group's note copy (DLNoteDataDestroy) and clears the pointer; nothing when it has none.
void TimbreGroupFreeNote(TimbreGroup* group);

// Frees every group (with its note copy) and every description; both counts become 0. Main thread.
void TimbreStoreFreeAll();
