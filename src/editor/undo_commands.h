// The Undo and Redo commands of the current track and the tests that enable them. Undo first stores a
// redo step holding the notes the undo will change, then restores the step before; redo restores the
// step after. Relies on storage/undo_restore.h, storage/undo_step_store.h and the editor's drag state.
// Main thread.
#pragma once

#include <cstdint>

struct UndoChangeSet;

// Whether no drag, mouse press or script note edit is in progress, so that the model may be replaced.
bool UndoAllowedNow();

// Whether the current track's history has a step to undo (and UndoAllowedNow).
bool CanUndo();

// Whether the current track's history has a step to redo (and UndoAllowedNow).
bool CanRedo();

// Undoes one step of the current track; keepView 1 keeps selection, scroll and zoom as they are. When
// nothing can be undone: the system beep. An undo or redo carried out ends with an UndoCarriedOut record
// (document/document_changes.h).
void UndoCommand(uint32_t keepView);

// Redoes one step of the current track. When nothing can be redone: the system beep.
void RedoCommand();

// Adds to the set (made for the current track) every note of the current track whose note data is
// newer than the previous step (id above its highest id) or was logged in it. Returns 1, or 0 when the
// previous step's id file does not open.
uint32_t UndoCollectChangedNotes(UndoChangeSet* set);
