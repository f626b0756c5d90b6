// Merging energy into a layer of a partial point, and picking the layer to take energy from: the
// helpers of the harmonic energy reallocation. A merge goes into a weak layer whose phase continues
// the source's, or into the next free layer (at most three). Pure functions of the points they are
// given; they read the analysed channel count and the current track's time step. Any worker thread.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"

// The layer a merge refused answers with.
constexpr uint8_t kNoMergeLayer = 255;
// Layers a point can hold: the re-estimated ones and the extra layer.
constexpr uint32_t kPointLayers = 3;

// Merges `amounts` (compressed, per channel) of layer k of source into target: kNoMergeLayer when the
// source layer's amplitude is below threshold or no target layer is possible; otherwise the target
// layer (a layer below the threshold whose phase continues the source's in every channel, else the
// next free one). testOnly answers without changing anything.
uint8_t DLMergeLayer(DLPartialPoint* target, const DLPartialPoint* source, uint32_t k, const float amounts[2],
                     bool testOnly, float threshold);

// Among the point's active layers not yet taken, the one with the lowest amplitude at or above level,
// else the one with the highest amplitude below it; marks it taken. -1 when none is left.
int32_t DLPickLayer(const DLPartialPoint* point, uint8_t taken[3], float level);
