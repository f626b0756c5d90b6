// The start time of the running playback (see playback_start_time.h).
#include "document/timing/playback_start_time.h"

float PlaybackStartTime = 0.0f;
float PlaybackLeadIn = 0.0f;

double DLPlaybackStartTime(bool withOffset) {
    double t = static_cast<double>(PlaybackStartTime) + PlaybackLeadIn;
    if (withOffset && PlaybackLeadIn != 0.0f) t -= kPlaybackLeadInOffset;
    return t;
}
