// The playback's buffer duration, loop switch and position (see playback_position.h).
#include "audio_io/playback_position.h"

#include "audio_io/playback_state.h"
#include "audio_io/preview_playback.h"
#include "storage/fep_time_range.h"

// Keeps the playback values as plain globals and combines the loop switch, preview flag, current
// range and playback start into one looping answer.
float PlaybackBufferDuration = 0.0f;
bool PlaybackLoopingOn = false;
float PlaybackTimeSeconds = kNoPlaybackTime;

bool DLIsLoopPlayback() {
    if (!PlaybackLoopingOn || PreviewPlaying) return false;
    float rs = -1.0f;
    float re = -1.0f;
    CurrentFepTimeRange(&rs, &re);
    const double start = DLPlaybackStartTime(true);
    // With start 2.0, an end of 2.0005 fails, however early the range began.
    return re >= 0.0f && re > start + 0.001 && re - rs > 0.001f;
}

float DLPlaybackTime(int32_t reserved) {
    (void)reserved;
    return PlaybackTimeSeconds;
}
