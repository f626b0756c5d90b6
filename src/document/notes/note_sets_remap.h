// Renumbering every note set of a Fep after its track was replaced in place (an undo or redo):
// each stored note index follows its note to its new index, and indexes of notes that are gone are
// dropped. Relies on document/notes/note_set.h and document/notes/note_index_upkeep.h. Main thread under the
// caller's edit lock.
#pragma once

#include <cstdint>

// The index a note that is gone maps to.
constexpr uint32_t kNoteIndexGone = 0x7FFFFFFF;

// For every linked note set whose target track is the Fep's loaded track (fepId: the Fep or FepCut):
// entry i (below count) becomes oldToNew[i]; entries mapped to kNoteIndexGone are removed, keeping
// the order of the rest; entries at or past count stay. Nothing when the Fep has no loaded track.
void NoteSetsRemapIndices(const uint32_t* oldToNew, uint32_t count, uint32_t fepId);
