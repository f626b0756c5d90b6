// Upkeep of the note sets that refer to a Fep or FepCut by its id, as documents are loaded, unloaded,
// removed or read back from an undo step: rebinding them to the document's track, detaching them,
// freeing them and renumbering their note indexes. The selection (the head) is never touched.
// Relies on document/notes/note_set.h and storage/fep_list.h for the entries' ids and tracks. Main thread.
#pragma once

#include <cstdint>

// One record of the note-index map that the undo store builds when it reads a step back, one per old
// note index: the note's new index, or kNoteIndexGone; the other words are the undo store's.
struct NoteIndexMapRecord {
    uint32_t newIndex;
    uint32_t undoWords[2];
};
static_assert(sizeof(NoteIndexMapRecord) == 12, "the undo store hands over 12-byte map records");

// A newIndex meaning that the note is gone.
constexpr uint32_t kNoteIndexGone = 0x7FFFFFFF;

// Every linked set after the head whose Fep id is the entry's gets the entry's track; one whose Fep id
// is one of the entry's FepCuts' gets that FepCut's track. Nothing for a bad entry index.
void NoteSetsRebindFep(int32_t entryIndex);

// The same sets get track -2 (their document is not loaded). Nothing for a bad entry index.
void NoteSetsDetachFep(int32_t entryIndex);

// Frees every linked set after the head whose Fep id is the Fep's (cutIndex -1) or that FepCut's id.
// Nothing for a bad entry or cut index.
void NoteSetsRemoveForFep(int32_t entryIndex, int32_t cutIndex);

// For each linked set after the head with that Fep id: an index below oldCount whose record's new index
// is not kNoteIndexGone is replaced by it; every other index is removed, the later ones moving down.
// Nothing for a null map with a non-zero oldCount.
void NoteSetsRemapIndexes(const NoteIndexMapRecord* map, uint32_t oldCount, uint32_t fepId);
