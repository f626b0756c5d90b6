// What the drags and the rubber band need of the selection besides the drag snapshots: the time extent
// of a set of notes (optionally with the effect tails of the notes that end the set's range), the copies
// of the selection's note indexes and of its time range that a rubber band restores, and the callbacks
// of the pointing-hand drag. Relies on document/notes/note_set.h and render/note_effect_tail.h. Main thread.
#pragma once

#include <cstdint>

struct NoteSet;

// The extent of the set (null = the selection): -1 and -1 for an empty set; otherwise the smallest
// placement start and the largest placement end of its notes. With tails, the notes ending within
// 0.001 s of the set's range end count with their effect tail toward a tail end. With a set range end
// of 0 or more, the start is at least the range's start and the end the larger of the tail end and the
// smaller of the end and the range's end.
void SelectionTimeBounds(float* start, float* end, bool tails, const NoteSet* set);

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
