// What the parts of the undo store share: the per-document history block (its record is the document's,
// document/feps/fep_undo_history.h) beside the step files that the store keeps in "QDUndo" in the shared
// folder, the ring arithmetic, the lookup of a Fep's history and open note files by id, clearing a history, and
// the flag that keeps frame drawing away from notes while they are replaced. Every FepList entry and
// every FepCut (except the FepCuts of a built-in Sound Palette) owns one block, made zero-filled
// when the entry or cut is made; a zeroed block is an empty history. Changed on the main thread under
// the edit lock.
#pragma once

#include <cstdint>
#include <cstdio>

#include "document/feps/fep_undo_history.h"

// Set while notes are replaced in bulk (an undo step stored or restored); the main view draws no
// notes meanwhile. Main thread.
extern bool NotesChanging;

// Ring arithmetic: next(129) is 0, previous(0) is 129, and the distance counts steps forward.
inline int32_t UndoRingNext(int32_t k) { return k >= kUndoRingSlots - 1 ? 0 : k + 1; }
inline int32_t UndoRingPrevious(int32_t k) { return k <= 0 ? kUndoRingSlots - 1 : k - 1; }
inline int32_t UndoRingDistance(int32_t from, int32_t to) {
    return ((to - from) % kUndoRingSlots + kUndoRingSlots) % kUndoRingSlots;
}

// The record that holds a Fep's or FepCut's history and its two open note files.
struct UndoOwner {
    int32_t entry;             // FepList entry index
    int32_t cut;               // the cut's index, -1 for the Fep itself
    FepUndoHistory* history;   // null when the record keeps no history
    FILE** noteFiles;          // [0] the note-data file, [1] the id file of the newest step
};

// Finds the entry or cut with the id. False for an id that names nothing (owner untouched).
bool UndoOwnerOfFep(uint32_t fepId, UndoOwner* owner);

// Frees the slots' selection arrays and zeroes count, oldest, position and the changed flag.
// Null is allowed.
void UndoClearHistory(FepUndoHistory* history);

// track >= 0: closes the open note files of the track's Fep or FepCut, clears its history
// (UndoClearHistory) and deletes everything inside its undo folder. track -1: deletes everything
// inside "QDUndo" and touches no history. Nothing for a track that no Fep owns. Main thread.
void UndoClearFep(int32_t track);
