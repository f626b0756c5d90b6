// Building the per-frame lists of a block's partial tracks (partial_track_records.h holds the layout)
// and ordering point references by strength. The lists are made on first use for the block state's
// geometry and freed with its tables. Worker thread, on its own block state; no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Lists, for every frame from 0 to the block's end frame + look-ahead, the tracks that are not free and
// cover the frame: harmonic tracks (kind 1) when otherKinds is false, every other kind when true; at
// most kMaxFrameListEntries a frame. Harmonic lists are then ordered by the point's fundamental, equal
// ones by group id and then harmonic number. Returns false (lists empty) when memory runs out.
bool DLBuildFrameLists(DLBlockState* state, bool otherKinds);

// The point a frame-list entry of frame `frame` names (null when the entry or its track is gone).
DLPartialPoint* DLFrameListPoint(DLBlockState* state, uint32_t frame, uint32_t entry);
// The track a frame-list entry names.
DLPartialTrack* DLFrameListTrack(DLBlockState* state, uint32_t frame, uint32_t entry);

// Orders `count` references (partial_track_records.h) by their point's strength, highest first, with
// an iterative quicksort (first element as pivot, ranges kept on a stack). Returns 1.
uint32_t DLSortRefsByStrength(DLBlockState* state, uint32_t* references, uint32_t count);

// Makes sure the reference arrays hold at least `count` references each. False when memory runs out.
bool DLReserveReferences(DLBlockState* state, uint32_t count);
