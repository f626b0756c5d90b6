// The sung notes' end times (see vocal_note_end_times.h).
#include "document/vocal_note_end_times.h"

std::vector<float> VocalNoteEndTimes;
