// Marking a track's owner as changed (see track_change_mark.h). Main thread.
#include "render/track_change_mark.h"

#include "document/track_modified.h"

uint32_t TrackChangeMarks = 0;

void DLTrackMarkChanged(int32_t saved, int32_t track) {
    ++TrackChangeMarks;
    if (saved == 0) DLTrackSetModified(track);
}
