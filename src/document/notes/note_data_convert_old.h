// The conversion of the harmonic layers of note bodies read from files of the oldest layouts, whose
// bodies carry a non-zero conversion value after their body words. Relies on document/notes/note_data.h.
// Called by the project file reader on the thread that reads; the body is not yet in any track.
#pragma once

struct DLNoteData;

// Converts the layers of a body read from an old file into the present layer arrangement.
// Null is allowed (nothing happens).
void DLNoteDataConvertOld(DLNoteData* body);
