// Preview playback as the document model sees it: stopping a running preview before an edit and the
// start time of the current playback. Main thread.
#pragma once

#include <cstdint>

// Stops a running preview playback. flagA, flagB: callers pass what the transport asks (1, 0).
// Interim: no preview ever runs yet, so there is nothing to stop.
void DLStopPreviewPlayback(uint32_t flagA, uint32_t flagB);

// The start time in seconds of the current playback (queue start plus lead-in), less the fixed
// lead-in offset when withOffset is set.
// Interim: nothing plays yet, so every playback starts at PlaybackStartSeconds (0 outside tests).
double DLPlaybackStartTime(bool withOffset);
extern double PlaybackStartSeconds;
