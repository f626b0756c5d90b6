// Undo change sets: the (Fep id, note index) pairs whose notes one undo step saves, and storing a
// step for them. Range edits that only collect (the "what would change" pass of a split) fill a set
// without touching any note. Relies on document/track_table.h and storage/fep_list_lookup.h.
// Main thread under the caller's edit lock.
#pragma once

#include <cstdint>
#include <vector>

// One note an undo step saves.
struct UndoChangeEntry {
    uint32_t fepId;      // the Fep or FepCut that owns the note's track
    uint32_t noteIndex;  // index in list 0 of that track
};

// The notes of one undo step, in the order they were added, without duplicates.
struct UndoChangeSet {
    int32_t track;                         // the track the set was made for; -1 = none yet
    std::vector<UndoChangeEntry> entries;
};

// Empties the set for the track (-1 = current), keeping room for capacity entries.
void UndoChangeSetInit(UndoChangeSet* set, int32_t track, uint32_t capacity);

// Empties the set for the track (-1 = current) and adds the one note.
void UndoChangeSetInitOne(UndoChangeSet* set, int32_t track, uint32_t noteIndex);

// Adds (fepId, noteIndex) unless it is already present. fepId 0x7FFFFFFF takes the Fep that owns the
// track (-1 = current). searchStart: position to search from, -1 = from the end. Returns 1 when added.
uint32_t UndoChangeSetAdd(UndoChangeSet* set, int32_t track, uint32_t noteIndex, uint32_t fepId,
                          int32_t searchStart);

// Stores one undo step of the track (-1 = current) for the set's notes (null = the whole track).
// Interim: the undo store is not built, so no step is written; the set is left as it is.
void DLStoreUndoStep(UndoChangeSet* set, uint32_t flag, int32_t track, uint32_t flagA, uint32_t flagB);
