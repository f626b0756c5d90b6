// Deleting the selected notes (the Delete key, cut and paste over them): every selected note goes in
// one pass that closes the gaps lazily, with the progress overlay for large selections and Escape to
// stop. Relies on document/notes/note_deletion.h, document/notes/note_sorting.h, the progress overlay and the note
// image cache through document/tracks/track_command_hooks.h and document/notes/note_command_hooks.h. Main thread,
// inside the caller's edit brackets (the edit lock held).
#pragma once

#include <cstdint>

// Selections from this many notes show "Deleting Notes" with the percentage done.
constexpr uint32_t kDeleteProgressFromNotes = 1001;

// Deletes every note of the selection from its target track, lowest index first, each logged into the
// open undo step and every stored index renumbered; stops cleanly when Escape is held (the notes
// deleted so far stay deleted). Then marks the track's groups changed, sorts the notes and clears the
// note images. *lastIndex (may be null) receives the index the last deleted note had when it went
// (-1 when none). Expects the edit lock held (asserted in debug builds).
void DeleteSelectedNotes(int32_t* lastIndex);
