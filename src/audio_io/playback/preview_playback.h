// Preview playback as the document model sees it: stopping a running preview before an edit. The start
// time of the running playback is in document/timing/playback_start_time.h. Main thread.
#pragma once

#include <cstdint>

// Stops a running playback when it is a preview, or any with force; graceful (and no loop) lets it run
// 25 ms further. False when it was not a preview (without force) or nothing plays or records.
bool DLStopPreviewPlayback(bool force, bool graceful);
