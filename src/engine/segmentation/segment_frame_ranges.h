// Frame-to-sample mapping and band levels as the note segmentation reads them: the analysis window
// length of the current track, the sample range of a frame's window, the frequency limits of the
// band-energy queries and the amplitude of one layer of a band record. Reads the band table's bin
// width, the current track and the mode flags of the run record it is given; changes nothing.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/fepping/run_settings.h"

// The amplitude of one layer of a band record: column 0 with one channel slot, else the mean of the
// left and right columns (in double precision, as float).
float DLBandRecordAmplitude(const DLBandRecord* record, uint32_t layer);

// The analysis window length of the current track in samples: rate / the run's bin width + 0.5001,
// truncated (negative values as 0): twice the track's frame step. 0 before a run has a bin width.
uint32_t DLFrameWindowLength();

// The window of frame (frame - offset): start = H/2 - N/2 + H (frame - offset), end = start + N, with
// N = DLFrameWindowLength() and H the track's frame step (signed; frame 0 starts before sample 0).
// Returns N.
uint32_t DLFrameSampleRange(int32_t frame, int32_t offset, int32_t* start, int32_t* end);

// The frequency limits of the segmentation's band-energy queries: the run's lowest analysed frequency
// .. 24000 Hz in voice mode (of the given run), else 0 .. 0 (so every query gives 0).
void DLSegmentFrequencyLimits(const DLRunSettings& run, float* low, float* high);
