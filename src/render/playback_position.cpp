// The playback's loop test and time (see playback_position.h).
#include "render/playback_position.h"

#include "document/feps/fep_selected_range.h"
#include "document/timing/playback_start_time.h"

// Answers whether playback loops and what time it is, working only from shared playback state and
// the current range.
bool PlaybackLoopingOn = true;

bool DLIsLoopPlayback() {
    if (!PlaybackLoopingOn || PlaybackPreviewing) return false;
    float rs = -1.0f;
    float re = -1.0f;
    CurrentFepTimeRange(&rs, &re);
    const double start = DLPlaybackStartTime(true);
    return re >= 0.0f && re > start + 0.001 && re - rs > 0.001f;
}

float DLPlaybackTime(uint32_t tick) {
    if (!PlaybackActive) return kNoPlaybackTime;
    const float cached = PlaybackTimeCache;
    if (tick == 0) return cached;
    // The unsigned difference read as signed survives tick wraparound, and a cache newer than tick
    // turns negative and adds nothing.
    const float d = static_cast<float>(static_cast<int32_t>(tick - PlaybackTimeCacheTick.load())) / 1000.0f;
    return d > 0.0f && d < 0.1f ? cached + d : cached;
}
