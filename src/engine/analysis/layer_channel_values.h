// The left and right values of partial points' layers read or made consistent: the pan of a point's
// layers summed as phasors, and two passes over a block's frame lists that give the right channel the
// left frequency, or merge the channels' frequencies (two analysed channels) and copy the left values
// to the right (one). Read AnalysisChannelSlots (3 or more: two analysed channels), fixed while workers
// run; the passes work on one worker's block state, no lock. Not part of the fepping road's passes.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"

// The pan of the point's active layers summed as phasors: per channel the magnitude of the sum of
// amplitude x e^(i phase) over the layers, then DLPanFromChannelLevels of the two magnitudes; with
// fewer than 2 active layers DLLayerPan of layer 0. 0 with fewer than 3 analysed channel slots.
int16_t DLPointSumPan(const DLPartialPoint* point);

// For the frames firstFrame .. endFrame - 1 of the state's frame lists, every layer of every listed
// point gets its left frequency as its right frequency. Only with two analysed channels; nothing
// without frame lists.
void DLCopyLeftFrequencies(DLBlockState* state, int32_t firstFrame, int32_t endFrame);

// For the same frames and points, every layer: with two analysed channels the left frequency becomes
// the amplitude-weighted mean of both channels' frequencies (unchanged when both amplitudes are 0);
// with one, the right amplitude and phase become the left ones.
void DLUnifyLayerChannels(DLBlockState* state, int32_t firstFrame, int32_t endFrame);
