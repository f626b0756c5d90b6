// Forgetting a track's captured frame range (see capture_offset.h).
#include "audio_io/capture_offset.h"

#include "audio_io/capture_counters.h"
#include "document/tracks/track_table.h"

namespace {

// Zeroes a track's captured frame range, for the current track or a given one; a null record is
// skipped, yet both callers still return 1.
void ClearRange(DLTrack* record) {
    if (record == nullptr) return;
    record->captureFirstFrame = 0;
    record->captureEndFrame = 0;
}

}  // namespace

int32_t DLResetCaptureOffset() {
    ClearRange(DLTrackRecord(-1));
    return 1;
}

int32_t DLTrackResetCaptureOffset(int32_t track) {
    ClearRange(DLTrackRecord(track));
    DLResetCaptureCounters();
    return 1;
}
