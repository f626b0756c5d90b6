// Forgetting a track's captured frame range: switching the visible track clears the range of the
// track now shown. Relies on document/tracks/track_table.h and the audio input's capture counters
// (audio_io/capture_counters.h). Main thread.
#pragma once

#include <cstdint>

// Sets the current track's captured frame range to 0, 0 (nothing without a current track). Returns 1.
int32_t DLResetCaptureOffset();

// Sets the track's (-1 = current) captured frame range to 0, 0 (nothing for a bad track) and clears the
// audio input's capture counters. Returns 1.
int32_t DLTrackResetCaptureOffset(int32_t track);
