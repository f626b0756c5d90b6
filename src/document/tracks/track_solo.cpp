// The tracks' solo bytes (see track_solo.h).
#include "document/tracks/track_solo.h"

uint8_t DLTrackSolo[kMaxTracks] = {};

bool DLAnyTrackSolo() {
    for (uint32_t t = 0; t < DLNumTracks && t < kMaxTracks; ++t) {
        if ((DLTracks[t].flags & kTrackSlotInUse) != 0 && DLTrackSolo[t] != 0) return true;
    }
    return false;
}
