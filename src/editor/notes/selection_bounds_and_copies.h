// What the drags and the rubber band need of the selection besides the drag snapshots: the copies of
// the selection's note indexes and of its time range that a rubber band restores, and the callbacks of
// the pointing-hand drag. Relies on document/notes/note_set.h. Main thread.
#pragma once

#include <cstdint>

// keep: replaces the kept copy of the selection's note indexes with the current ones; else drops it.
void SaveSelectionIndexes(bool keep);
// Puts the kept indexes back into the selection (nothing without a kept copy).
void RestoreSelectionIndexes();
// keep: keeps the selection's time range; else forgets it (-1, -1).
void SaveTimeSelection(bool keep);
// The kept time range (-1, -1 when none).
extern float SavedTimeSelection[2];

// The pointing-hand drag: each move shows the hand and holds the pointer 2 points inside the editing
// area; the end restores the arrow and clears HandDragActive.
void HandDragMove();
void HandDragEnd();
