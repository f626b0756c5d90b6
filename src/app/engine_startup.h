// Engine start-up and document reset of the application shell, and the small index helper that the
// settings loaders use to reach the current track. Main thread.
#pragma once

#include <cstdint>

// The larger of index and DLCurrentTrack. The settings loaders pass 0, which gives the current track,
// or track 0 when no track is current (DLCurrentTrack is -1 then).
// Interim: only this helper; the engine start-up and document reset are not built yet.
int32_t MaxWithCurrentTrack(int32_t index);
