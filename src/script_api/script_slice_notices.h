// Notices to the live script slice objects of a note: slices inserted or removed at a position, so
// that a script's slice objects keep naming the same frames. Main thread.
#pragma once

#include <cstdint>

// Slices of note noteIndex of the Fep fepId at or after position moved by count: count > 0 inserted,
// count < 0 removed.
// Interim: no live script slice objects exist yet, so there is nothing to shift.
void ScriptShiftSliceIndexes(uint32_t fepId, uint32_t noteIndex, int32_t position, int32_t count);
