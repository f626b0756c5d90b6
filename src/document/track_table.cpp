// The track table (see track_table.h).
#include "document/track_table.h"

// Holds the track array and turns a track argument into an index or record pointer; one shared
// range check makes -1 fail without a current track.
DLTrack DLTracks[kMaxTracks] = {};
uint32_t DLNumTracks = 0;
int32_t DLCurrentTrack = -1;

int32_t DLResolveTrack(int32_t track) {
    if (track == -1) track = DLCurrentTrack;
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return -1;
    return track;
}

DLTrack* DLTrackRecord(int32_t track) {
    const int32_t index = DLResolveTrack(track);
    return index < 0 ? nullptr : &DLTracks[index];
}
