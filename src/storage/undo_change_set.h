// Undo change sets: the (Fep id, note index) pairs whose notes one undo step saves, the builders that
// fill them from a track, and storing a step for them. Range edits that only collect (the "what would
// change" pass of a split) fill a set without touching any note. A set grows with every add, so every
// note an edit is about to change is saved. The selection-based builders are in
// storage/undo_change_set_builders.h. Relies on document/tracks/track_table.h and storage/fep_list_lookup.h.
// Main thread under the caller's edit lock.
#pragma once

#include <cstdint>
#include <vector>

// One note an undo step saves.
struct UndoChangeEntry {
    uint32_t fepId;      // the Fep or FepCut that owns the note's track
    uint32_t noteIndex;  // index in list 0 of that track
};

// The notes of one undo step, in the order they were added. Owned by its creator until it is handed
// to DLStoreUndoStep, which empties it.
struct UndoChangeSet {
    int32_t track;                         // the track the set was made for; -1 = none yet
    std::vector<UndoChangeEntry> entries;
};

// A capacity argument meaning "the track's note count".
constexpr uint32_t kUndoChangeSetTrackSize = 0xFFFFFFFF;
// A Fep id argument meaning "the Fep or FepCut that owns the track" (any id whose low 31 bits are set).
constexpr uint32_t kUndoFepOfTrack = 0x7FFFFFFF;

// Empties the set for the track (-1 = current), keeping room for capacity entries
// (kUndoChangeSetTrackSize: the track's note count). The set's track is -1 when the track is not valid.
void UndoChangeSetInit(UndoChangeSet* set, int32_t track, uint32_t capacity);

// Empties the set for the track (-1 = current) and adds the one note.
void UndoChangeSetInitOne(UndoChangeSet* set, int32_t track, uint32_t noteIndex);

// Empties the set for the track (-1 = current) and adds every note of list 0.
void UndoChangeSetInitAll(UndoChangeSet* set, int32_t track);

// Appends (fepId, noteIndex) unless the same pair stands among the first checkUpTo entries
// (checkUpTo -1 = all entries, 0 = no check). fepId kUndoFepOfTrack: the Fep or FepCut that owns the
// track (-1 = current), or kUndoFepOfTrack itself when none does (a step never saves such a pair).
// Callers adding a batch pass the count at its start, so the batch is not searched against itself.
// Returns 1 when added, 0 otherwise (a null set, an invalid track or a duplicate). The set grows as
// needed; nothing is ever dropped.
uint32_t UndoChangeSetAdd(UndoChangeSet* set, int32_t track, uint32_t noteIndex, uint32_t fepId,
                          int32_t checkUpTo);

// Adds notes first .. last (inclusive, limited to the notes of list 0) of the track, checked against
// the entries present before the call.
void UndoChangeSetAddRange(UndoChangeSet* set, int32_t track, uint32_t first, uint32_t last);

// Adds every note of list 0 of the track, checked against the entries present before the call.
void UndoChangeSetAddAllNotes(UndoChangeSet* set, int32_t track);

// Releases the set's entries and sets its track to -1. Null is allowed.
void UndoChangeSetFree(UndoChangeSet* set);

// Stores one undo step of the track (-1 = current) for the set's notes (null: no note data saved).
// isRedo: the redo snapshot names and count rule. logLater: arm every note for later logging through
// UndoLogNoteChange and leave the step's note files open. flags bit 0: no refresh of live script Note
// objects and no storing of the Fep's selection into its note sets. Returns 1 when the step was stored;
// 0 when nothing was stored (no valid track, owner or history, the low-space rules refused, or the
// snapshot could not be written). Always empties the set. Main thread; takes the edit mutex.
uint32_t DLStoreUndoStep(UndoChangeSet* set, uint32_t isRedo, int32_t track, uint32_t logLater, uint32_t flags);
