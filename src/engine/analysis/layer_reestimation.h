// The re-estimation of a block's harmonic points from the signal, in order of strength: each seed's
// harmonic neighbours already measured are taken out of the signal, the seed's layer is fitted anew
// (frequency, per-channel amplitude and phase), remembered as done, and retired once it has all its
// layers or too little energy. Part of DLLinkPartials (partial_linking.h). Worker thread on its own
// block state (its signals, frame lists and reference lists); no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Whether layer L (0..2) of a point has been re-estimated in this pass.
bool DLLayerDone(const DLPartialPoint* point, uint32_t layer);
void DLSetLayerDone(DLPartialPoint* point, uint32_t layer);

// Fits frequency, amplitude and phase of layer L of point `index` of a track at `frame` from the
// block's signals, starting from the track's frequencies around the frame (before the frame layer L's,
// from it on layer 0's). The layer keeps its energy (active layers L + 1) when its amplitude reaches
// 62.0; otherwise its amplitudes are cleared and the point is consumed. Returns the level floor of the
// frame: max(compressed 16, the loudest done layer 0 of the frame x 0.03125), raised by the background
// in voice mode. Nothing (returns 0) for a final point or one with fewer than L active layers.
float DLReestimatePoint(DLBlockState* state, DLPartialTrack* track, uint32_t index, uint32_t layer);

// The re-estimation passes over the block's strength-ordered references (frame lists built): for
// layers 0 and 1 in turn, every seed is re-estimated after its neighbours are cleared from the signal.
void DLReestimateLayers(DLBlockState* state);
