// The selection's time range following its notes: after a command changes the selected notes, the
// range is set to cover them and marked as a chosen range (SelectionByTimeRange, the flag the playback
// range and undo read). Relies on document/notes/note_set.h and document/selection/selection.h. Main thread.
#pragma once

// With reset the selection's range becomes unset (-1, -1) and SelectionByTimeRange is cleared first.
// An unset range (start or end negative) with selected notes starts from the first selected note's
// placement start and end; every selected note on the current track then widens it to its placement
// span. SelectionByTimeRange is raised in every case, also when no note is selected.
void SelectionRangeFromNotes(bool reset);
