// The timbre store: the trained examples instrument recognition compares notes with, as process-wide
// tables of up to 2,048 groups (one per taught note) and 16,384 descriptions (harmonic amplitudes and
// relative phases of one window, each owned by a group). Filled at start-up from the timbre training
// data (recognition/timbre_data_file.h). Relies on document/notes/note_data.h for a group's note copy.
// Written on the main thread before recognition runs; read by recognition workers afterwards, which
// only add to the groups' hit scores (atomically).
#pragma once

#include <cstdint>
#include <memory>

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
    int32_t groupIndex;                          // stored: owning group, an index into TimbreGroupTable
    // A description built from a note (a query) has no group; it carries these instead.
    uint8_t note;                                // query: MIDI note of the mean pitch, 0 without one
    uint32_t layerId;                            // query: the body's entry-0 layer id (65535 as 0)
};

// A stored description seen with its group's values (TimbreStoreExpand).
struct TimbreExpandedDescription {
    const TimbreDescription* description;
    uint8_t note;     // the group's note
    uint32_t typeId;  // the group's instrument type id
    uint8_t level;    // the group's level
};

// Entries of the training undo buffer: the store's counts just before each teach.
constexpr uint32_t kTrainingUndoCapacity = 2048;

// The training undo buffer of a store: (group count, description count) pairs, oldest first.
struct TrainingUndoBuffer {
    uint32_t groupCounts[kTrainingUndoCapacity];
    uint32_t descriptionCounts[kTrainingUndoCapacity];
    uint32_t count;
};

// A view of a store's tables, counts and capacities: TimbreStoreOpen makes one of the global store; a
// temporary store is a view over tables its maker owns. Operations that add to or cut a store change
// the view's counts; TimbreStoreSync hands them back to the global store.
struct TimbreStore {
    TimbreGroup** groups;
    uint32_t groupCount;
    uint32_t groupCapacity;
    TimbreDescription** descriptions;
    uint32_t descriptionCount;
    uint32_t descriptionCapacity;
    std::unique_ptr<TrainingUndoBuffer>* undo = nullptr;  // the store's undo buffer slot; null: it has none
};

// The two tables and their counts; entries below the count are never null.
extern TimbreGroup* TimbreGroupTable[kTimbreGroupCapacity];
extern uint32_t TimbreGroupTableCount;
extern TimbreDescription* TimbreDescriptionTable[kTimbreDescriptionCapacity];
extern uint32_t TimbreDescriptionCount;

// Frees the group's note copy (DLNoteDataDestroy) and clears the pointer; nothing when it has none.
void TimbreGroupFreeNote(TimbreGroup* group);

// The view over the global tables.
TimbreStore TimbreStoreOpen();

// When the view is over the global tables, makes its counts the global counts. Main thread.
void TimbreStoreSync(const TimbreStore& store);

// Set every group's mark byte, respectively hit score, to 0. Main thread or the recognition's caller,
// while no worker runs.
void TimbreStoreClearMarks();
void TimbreStoreClearHitScores();

// The groups of the global tables taught as the type; a non-zero note or level counts only the groups
// of that note, of that level.
uint32_t TimbreGroupCount(uint32_t typeId, uint8_t note, uint8_t level);

// Adds score to the group's hit score; safe while other workers add to the same group.
void TimbreGroupAddHitScore(TimbreGroup* group, float score);

// The stored description at index with its group's note, type id and level; false when the index or
// its group index lies outside the store.
bool TimbreStoreExpand(const TimbreStore& store, uint32_t index, TimbreExpandedDescription* out);

// Frees every group (with its note copy) and every description; both counts become 0. Main thread.
void TimbreStoreFreeAll();
