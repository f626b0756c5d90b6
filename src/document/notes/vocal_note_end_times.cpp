// The sung notes' end times (see vocal_note_end_times.h).
#include "document/notes/vocal_note_end_times.h"

std::vector<float> VocalNoteEndTimes;
