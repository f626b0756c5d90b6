// The callbacks every editor drag runs with: EditorDragMove at each pointer move while the button is
// held, EndDragAction once at the release or a cancel; and BeginNoteDrag, which prepares a note drag.
// Relies on editor/drag_action.h. Main thread.
#pragma once

#include <cstdint>

// One step of the running drag at the pointer's position.
// Interim: the drag actions do not act yet; the pointer's travel changes nothing.
void EditorDragMove();

// Ends the running drag: DragAction back to 0.
// Interim: nothing the drag changed is committed or cancelled, since nothing changes yet.
void EndDragAction();

// Prepares a note drag of the selection; withUndo stores an undo step and withSnapshots takes the
// notes' snapshots. False while a drag is already in progress (then no drag starts).
// Interim: no undo step is stored and no snapshot taken; only the refusal is built.
bool BeginNoteDrag(bool withUndo, bool withSnapshots);
