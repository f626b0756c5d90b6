// Re-deriving the phases of a note's body, or of every note of a track, from its frequencies with the
// note's own time step. Relies on document/harmonics/harmonic_phases.h, document/notes/note_access.h and
// document/tracks/track_table.h. Callers hold the edit lock.
#pragma once

#include <cstdint>

struct DLNote;

// For a note with a pitched body: NoteDataRebuildPhases of the body on the track (-1 = current) with
// the note's time step (DLNoteTimeStep), estimating the starting phases when asked. Nothing for a note
// without a body or with a percussion body.
void DLNoteRefreshData(DLNote* note, int32_t track, bool estimateStart);

// DLNoteRefreshData with estimation for every note of list 0 of the track (-1 = current); nothing for a
// bad track.
void DLTrackRefreshAllNoteData(int32_t track);
