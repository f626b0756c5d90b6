// Track 0 as the only and current track, set up directly in its slot (no temporary files are touched)
// with a time step and nothing else, and freed again with whatever a test added to it. Main thread.
#pragma once

#include "document/tracks/track_table.h"

inline void MakeBareCurrentTrack(double timeStep) {
    DLTrackFree(&DLTracks[0]);
    DLTracks[0] = DLTrack{};
    DLTracks[0].flags = kTrackSlotInUse;
    DLTracks[0].timeStep = timeStep;
    DLNumTracks = 1;
    DLCurrentTrack = 0;
}

inline void FreeBareCurrentTrack() {
    DLTrackFree(&DLTracks[0]);
    DLTracks[0] = DLTrack{};
    DLNumTracks = 0;
    DLCurrentTrack = -1;
}
