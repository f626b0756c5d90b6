// Where a load began (see load_progress.h). Relies on the track table.
#include "document/load_progress.h"

#include "document/tracks/track_table.h"

uint32_t LoadStartNoteCount = 0;
uint32_t LoadStartFrameCount = 0;

void DLResetLoadProgress(int32_t test, bool record) {
    (void)test;
    if (!record) return;
    const DLTrack* track = DLTrackRecord(-1);
    LoadStartNoteCount = track != nullptr ? track->noteLists[0].count : 0;
    LoadStartFrameCount = track != nullptr ? track->frameCount : 0;
}
