// The deferred note-pitch refresh (see pending_note_pitches.h). Main thread.
#include "render/pending_note_pitches.h"

void DLRefreshPendingNotePitches() {}
