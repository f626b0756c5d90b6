// Telling the live script objects of a note that its body was rebuilt, so that Harmonic, Layer and
// Slice objects made before the change check their indexes again on their next use. Called by the
// document model after it reshapes a body at the end of a script call. Main thread.
#pragma once

#include <cstdint>

struct UndoChangeEntry;

// The script objects of note noteIndex of the Fep (or FepCut) with the id are marked stale.
// Interim: no live script objects exist yet, so there is nothing to mark.
void ScriptInvalidateNoteObjects(uint32_t fepId, uint32_t noteIndex);

// The same for each listed note (count entries of an undo change set).
void ScriptInvalidateNoteObjects(const UndoChangeEntry* entries, uint32_t count);
