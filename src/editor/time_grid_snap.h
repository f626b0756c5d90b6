// Snapping a time to the current track's bar and beat grid at the view's zoom, for edits that place
// things on the grid (bar positions under the pointer, nudging). Main thread.
#pragma once

#include <cstdint>

// Snaps *time (seconds) in place. direction: 0 nearest, negative earlier, positive later; flags: the
// caller's grid options. Nothing for a null time.
// Interim: the beat grid of the editing view is not built, so the time is left as given.
void SnapTimeToGrid(float* time, int32_t direction, uint32_t flags);
