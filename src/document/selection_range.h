// The selection's time range following its notes: after a command changes the selected notes, the
// range is widened to cover them. Relies on document/note_set.h. Main thread.
#pragma once

// Widens the selection's time range to the placement spans of its notes on the current track.
// Interim: only the widening; the editor's range-selection rules come with the note editing commands.
void SelectionRangeFromNotes();
