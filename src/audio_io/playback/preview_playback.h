// Preview playback as the document model sees it: stopping a running preview before an edit, and the
// start time of the running playback (its start and lead-in). Main thread; the start time is read on
// analysis and playback threads too (single floats written before the playback starts).
#pragma once

#include <cstdint>

// Start minus lead-in, and the lead-in, of the running playback in seconds (0, 0 when started from the
// track start). Written by DLStartPlayback.
extern float PlaybackStartTime;
extern float PlaybackLeadIn;

// The offset DLPlaybackStartTime takes off when asked and a lead-in is set: the preview's lead-in.
constexpr float kPlaybackLeadInOffset = 0.025f;

// Stops a running playback when it is a preview, or any with force; graceful (and no loop) lets it run
// 25 ms further. False when it was not a preview (without force) or nothing plays or records.
bool DLStopPreviewPlayback(bool force, bool graceful);

// PlaybackStartTime + PlaybackLeadIn, less kPlaybackLeadInOffset when withOffset and a lead-in is set.
double DLPlaybackStartTime(bool withOffset);
