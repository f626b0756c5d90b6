// The optional per-frame time-step array of a note body: made and reset to the body's time step while
// the renderer brings a note's rendered data up to date, and dropped again when it stayed uniform.
// Relies on document/notes/note_data.h. Callers hold the edit lock.
#pragma once

struct DLNoteData;

// Makes the body's step array of F = end - first entries when it has none, then writes the body's
// time step into every entry (also when the array existed). Returns 1, or 0 when the array cannot be
// made or there is no body (nothing changes then).
int NoteDataResetStepArray(DLNoteData* body);

// Releases the step array (and sets it to none) when every entry equals the body's time step exactly;
// an empty frame range counts as uniform. Nothing for a body without one, or null.
void NoteDataDropUniformStepArray(DLNoteData* body);
