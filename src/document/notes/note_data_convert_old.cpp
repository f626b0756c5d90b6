// Conversion of old note-body layers (see note_data_convert_old.h): run once on a body just read from
// a file of the oldest layouts, before the body joins a track.
#include "document/notes/note_data_convert_old.h"

#include "document/notes/note_data.h"

// The body is left exactly as it was read: no layer arrangement older than the current one is
// described, so there is nothing to convert it to.
void DLNoteDataConvertOld(DLNoteData* body) { (void)body; }
