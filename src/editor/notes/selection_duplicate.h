// Duplicating the selection in place for a Command-drag: the selected notes are copied, clipped to the
// time selection, and the copies become the selection (and the current note's copy the current note),
// so that the drag moves the copies. Relies on document/selection/range_copy.h and document/notes/note_set.h. Main
// thread; the caller holds the edit lock.
#pragma once

// Nothing without a time selection longer than 0.001 s or without selected notes. The copies replace the
// selection's indexes and take its time range; the notes are re-sorted and the note images dropped.
void DuplicateSelectionInTimeRange();
