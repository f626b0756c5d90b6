// Small helpers shared by the segmentation files of this folder: rounding to whole frames, frame
// counts from seconds at the current track's time step, the decibel gains the steps compare with,
// and the run's path and mode switches. Never include this from another folder.
// Reads the current track; the path and mode switches read the worker's copy of the run record.
#pragma once

#include <cstdint>

#include "document/tracks/level_pitch_conversions.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/block_state.h"

struct DLSegRegion;

// trunc(x + 0.5): the rounding the segmentation uses for frame and band counts.
inline int32_t SegNearest(double x) { return static_cast<int32_t>(x + 0.5); }

// Seconds of the current track's analysis frame; 0 without a prepared track.
inline double SegTimeStep() {
    const DLTrack* track = DLTrackRecord(-1);
    return track == nullptr ? 0.0 : track->timeStep;
}

// max(1, nearest(seconds / time step)) frames.
inline int32_t SegFramesFor(double seconds) {
    const double step = SegTimeStep();
    if (!(step > 0.0)) return 1;
    const int32_t frames = SegNearest(seconds / step);
    return frames < 1 ? 1 : frames;
}

// True on the default block path (no voices sought in the worker's run); every other value is the
// mode path.
inline bool SegDefaultPath(const DLBlockState* worker) { return worker->run.voices == 0; }
// True in voice mode, the mode that segments short broadband events above 1500 Hz separately.
inline bool SegModeA(const DLBlockState* worker) { return worker->run.modeVoice != 0; }

// The last frame the classification of a block works on: the worker's end frame.
inline int32_t SegBlockEndFrame(const DLBlockState* worker) { return worker->endFrame; }

// Default-path steps of the region classification (low_hit_regions.cpp, burst_regions.cpp).
// Links the kind-18 regions that reach down to 500 Hz to the low hits below them (kind 17 or 16, the
// hit energy moved into layer 1 with the region's id), then carries hits on from frame to frame.
void SegLinkLowHitRegions(DLBlockState* worker, uint32_t nb, uint32_t k500, int32_t firstFrame, DLSegRegion* list,
                          uint32_t count);
void SegContinueLowHits(DLBlockState* worker, int32_t firstFrame);
// Finds short bursts above 3000 Hz in the block and adds each as a kind-18 region (layer-0 tag 18 and
// the new id on its frames). *list is made (1536 slots) when null.
void SegFindBursts(DLBlockState* worker, uint32_t nb, int32_t firstFrame, DLSegRegion** list, uint32_t* count);
