// Notices from the undo store to the scripting side: note indexes renumbered after a step is restored
// (whether a script's note edit is open, which undo waits for, is document/selection/script_note_edits.h's
// ScriptNoteEditOpen). Refreshing Note objects before a
// step is script_note_invalidation.h's. Main thread; the restore notice takes the interpreter lock.
#pragma once

#include <cstdint>

struct UndoNoteMapEntry;

// After the Fep's track was restored: the live Note objects of old note i (i below count) follow
// map[i].newIndex (0x7fffffff: the note is gone, the Note reports itself deleted), and those of notes
// whose body was replaced (map[i].changed) drop their slices and slice ranges. Nothing while capturing
// or fepping, off the main thread, or when no live Fep object of the id validates.
void ScriptFepNotesRestored(uint32_t fepId, const UndoNoteMapEntry* map, uint32_t count);
