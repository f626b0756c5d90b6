// The chord track (see chord_track.h).
#include "document/timing/chord_track.h"

bool DLChordTrackActiveAt(int32_t track, uint16_t layerId, float timeSeconds) {
    (void)track;
    (void)layerId;
    (void)timeSeconds;
    return false;
}
