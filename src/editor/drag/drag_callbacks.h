// The callbacks every editor drag runs with: EditorDragMove at each pointer move while the button is
// held (editor/drag/drag_tracking.cpp), EndDragAction once at the release or a cancel (editor/drag/drag_end.cpp).
// Note drags prepare their snapshots with BeginNoteDrag (editor/drag/note_drag_snapshots.h).
// Relies on editor/drag/drag_action.h. Main thread.
#pragma once

#include <cstdint>

// One step of the running drag at the pointer's position, by DragAction: note moves, stretches and drawn
// pitch, bar lines, the playback range's handles, the ruler zoom and the pitch axis' zoom and thumb.
void EditorDragMove();

// Forgets the previous note step's offsets and clock, so that the next drag's first step is not taken for
// a repeat of the last one. EndDragAction calls it.
void ForgetDragSteps();

// Ends the running drag: commits it by DragAction (or, cancelled, puts a range drag's playback range
// back), then DragAction becomes 0 and the track's extent is recomputed.
void EndDragAction();
