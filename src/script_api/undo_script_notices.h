// Notices from the undo store to the scripting side: note indexes renumbered after a step is restored,
// and whether a script's note edit is open (undo waits until it ends). Refreshing Note objects before a step is script_note_invalidation.h's.
// Main thread.
#pragma once

#include <cstdint>

struct UndoNoteMapEntry;

// After the Fep's track was restored: the live script objects of note i (i below count) follow
// map[i].newIndex (0x7fffffff: the note is gone), and notes marked changed are read again.
// Interim: no live script objects exist yet.
void ScriptNotesRemapped(uint32_t fepId, const UndoNoteMapEntry* map, uint32_t count);

// Whether a script's note edit is open (a Note object is being changed over several calls).
// Interim: script note edits do not exist yet: always false.
bool ScriptNoteEditOpen();
