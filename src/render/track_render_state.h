// Whether a track's rendered audio is up to date: edits that change notes mark it stale so that the
// mixer renders it again before playing. Main thread.
#pragma once

#include <cstdint>

// Marks the track's rendering (-1 = current) out of date. flag: callers pass 0.
// Interim: there is no rendered track yet; the call only counts (TrackRenderInvalidations).
void DLTrackInvalidateRender(uint32_t flag, int32_t track);

// How many times DLTrackInvalidateRender has been called since the process started.
extern uint32_t TrackRenderInvalidations;
