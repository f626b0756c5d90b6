// Preview playback as the document model sees it (see preview_playback.h).
#include "audio_io/preview_playback.h"

double PlaybackStartSeconds = 0.0;

void DLStopPreviewPlayback(uint32_t flagA, uint32_t flagB) {
    (void)flagA;
    (void)flagB;
}

double DLPlaybackStartTime(bool withOffset) {
    (void)withOffset;
    return PlaybackStartSeconds;
}
