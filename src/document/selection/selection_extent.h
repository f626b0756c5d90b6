// The time extent of the selection: the span from the earliest placement start to the latest placement
// end of the selected notes, kept in the selection's note set. Relies on document/notes/note_set.h and
// document/tracks/track_table.h. Main thread.
#pragma once

// On the current track with a non-empty selection: the selection's start becomes the earliest and its
// end the latest placement time of its notes (indexes past the note list are skipped). Nothing
// otherwise.
void NoteSelectionUpdateExtent();
