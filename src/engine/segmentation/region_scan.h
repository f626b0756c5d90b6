// The scans of the region search: the strongest candidate of a block, the frame-by-frame scan that
// follows an event through time, the span of coarse bands an event covers in one frame, the check that
// keeps a span close to the previous frame's, and the test for a renewed onset. Work on the
// coarse-band levels of band_noise_levels.h; worker thread only.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"
#include "engine/segmentation/band_noise_levels.h"
#include "engine/segmentation/event_regions.h"

// Scan modes: a search follows an event and keeps the profile of its best frame; a probe only offers
// every frame's span to the candidate record, copying its floor only into a record that has a profile.
constexpr uint32_t kRegionScanSearch = 0;
constexpr uint32_t kRegionScanProbe = 1;

// A span of coarse bands found in one frame.
struct DLRegionSpan {
    int32_t low;
    int32_t high;
    float strength;
};

// Offers region the strongest candidate of the frames firstFrame..lastFrame: every coarse band at or
// above 500 Hz (1500 Hz in voice mode) is searched from each frame whose level exceeds 8.0, with the
// levels of the frame before as the floor. Leaves region untouched (strength 0) when nothing stands out.
void DLRegionFindStrongest(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, DLSegRegion* region,
                           int32_t firstFrame, int32_t lastFrame);

// Scans frames from startFrame in direction (+1 up to lastFrame, -1 down to the oldest look-back frame)
// around the centre band against floor (nb values) and offers the stronger spans to region (see
// kRegionScanSearch / kRegionScanProbe). Returns the last frame processed (startFrame - direction
// when the first frame gives no span).
int32_t DLRegionScan(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, const float* floor, int32_t centre,
                     int32_t startFrame, int32_t direction, uint32_t mode, DLSegRegion* region, int32_t firstFrame,
                     int32_t lastFrame);

// The span of one frame around the centre band against floor, given the previous frame's span; at the
// scan's start frame the span is taken as found, elsewhere it must stand 5 dB above the mean floor and
// pass DLRegionSpanCheck. True with *span when the span's strength exceeds 2.0.
bool DLRegionBestSpan(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, const float* floor, int32_t frame,
                      int32_t centre, int32_t previousLow, int32_t previousHigh, bool atScanStart,
                      const DLSegRegion* region, DLRegionSpan* span);

// The band edges around the centre in one frame: neighbours that stand 3 dB above their floor and
// within 10 dB of the band next to them extend the span. *meanFloor gets the mean floor of the seven
// bands around the centre. reference bounds each band's part of the strength.
DLRegionSpan DLRegionBandEdges(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, const float* floor,
                               int32_t frame, int32_t centre, float reference, const DLSegRegion* region,
                               float* meanFloor);

// 1 when the span (*low, *high) stays close to the previous span, then clipped to at most an eighth
// beyond it; 0 (span unchanged) when refused. In the worker's voice mode a region may not cross
// 1500 Hz either.
int32_t DLRegionSpanCheck(const DLBlockState* worker, int32_t* low, int32_t* high, int32_t previousLow,
                          int32_t previousHigh, const DLSegRegion* region);

// The renewed-onset test of a scan at frame (scanStart: the frame the scan began at; nothing is
// tested within two frames of it): -1 while the event simply goes on. At a renewed onset (a rise of
// more than 8 that stands 5 dB over the frame before) a probe scan from the frame against the levels
// of the frame before offers its spans to candidate; when the probe takes the frame, the walk goes on
// while the centre level stays 5 dB over floor, and the last frame reached is returned.
// previousRise and rising carry the test's state between frames.
int32_t DLRegionFollow(DLBlockState* worker, DLCoarseBandLevel* levels, uint32_t nb, const float* floor,
                       int32_t centre, float rise, int32_t frame, int32_t scanStart, int32_t direction,
                       DLSegRegion* candidate, int32_t firstFrame, int32_t lastFrame, float* previousRise,
                       bool* rising);
