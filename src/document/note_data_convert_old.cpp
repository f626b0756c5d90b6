// Conversion of old note-body layers (see note_data_convert_old.h): run once on a body just read from
// a file of the oldest layouts, before the body joins a track.
#include "document/note_data_convert_old.h"

#include "document/note_data.h"

// Interim: the body is left exactly as it was read; the old layer arrangement is not converted.
void DLNoteDataConvertOld(DLNoteData* body) { (void)body; }
