// Forgetting a track's captured frame range: switching the visible track clears the range of the
// track now shown. Relies on document/track_table.h and reaches the capture counters of the audio
// input through document/track_command_hooks.h. Main thread.
#pragma once

#include <cstdint>

// Sets the current track's captured frame range to 0, 0 (nothing without a current track). Returns 1.
int32_t DLResetCaptureOffset();

// Sets the track's (-1 = current) captured frame range to 0, 0 (nothing for a bad track) and clears the
// audio input's capture counters. Returns 1.
int32_t DLTrackResetCaptureOffset(int32_t track);
