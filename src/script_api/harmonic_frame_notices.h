// Frame edits of a note passed from a slice range's Harmonic to its Layers and their LayerSlices, so
// that a script's LayerSlice objects keep naming the same frames and a removed frame's LayerSlices report
// themselves deleted. Called by SliceRangeForwardInsertDelete and SliceRangeForwardMove. Main thread,
// interpreter lock held; never raises.
#pragma once

#include <cstdint>

#include "script_api/script_object_records.h"

// count frames inserted (count > 0) or -count removed at position.
void HarmonicFollowInsertDelete(HarmonicObject* harmonic, int32_t position, int32_t count);
// The block of count frames at from moved so that its first frame is now at to.
void HarmonicFollowMove(HarmonicObject* harmonic, int32_t from, int32_t to, int32_t count);
