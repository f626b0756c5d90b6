// The search for the note a frame's harmonic group continues: among the tracks of its strongest
// harmonic, the recent point whose fundamental window holds the group's fundamental at the lowest
// cost (pitch distance, time since the point, pan and the shape of the two harmonic series). Part of
// harmonic grouping; works on one worker's block state and reads the mode flags and the band-energy
// query of the segmentation. No lock.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/analysis/block_state.h"
#include "engine/analysis/track_support.h"

// The outcome of the search.
struct DLContinuation {
    bool represented;   // a final point of an earlier block already stands for the group: skip it
    int32_t track;      // the winning track (the representing one when represented), -1 none
    int32_t point;      // index of the winning point in it
    float cost;
};

// Looks for the continuation of group g (its strongest harmonic s, 1-based) at frame f among the
// block state's tracks of g's kind and harmonic number s, leaving out the note with group id `passed`
// (0: none); a note listed in `held` (none when null) is not continued, though its final point may
// still stand for the group. `notes` lists the block state's tracks by group as they are now.
DLContinuation DLFindContinuation(DLBlockState* state, const DLHarmonicGroup& g, uint32_t s, int32_t f,
                                  const DLGroupTrackIndex& notes, int32_t passed = 0,
                                  const std::vector<int32_t>* held = nullptr);

// The background (unpitched) level near frequency at a frame for a pan's channel side, from the
// segmented band energy of the block (layers in mask, events of tag `flags`, 0 any).
float DLBackgroundLevelAt(DLBlockState* state, int32_t frame, float frequency, int32_t pan, uint32_t mask,
                          uint32_t flags);
