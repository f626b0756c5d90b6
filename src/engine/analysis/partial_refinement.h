// Partial refinement around a spectral peak: a search for the centre frequency whose warped frequency
// trajectory best fits the signal over the analysis window, and its two drivers (the strongest
// remaining spectral bin of a frame; a peak followed through its neighbouring frames), plus a look-up
// of band levels near a frequency. Works on one worker's block state (measurement caches, band ring);
// reads the run geometry, the window table and the frequency limits. Worker thread only, no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"

// The spectral bins of one frame (a row of the block state's bin arrays) with their strongest-first
// order list, as the peak picking hands them in.
struct DLFrameBins {
    DLSpectrumBin* bins;
    const uint32_t* order;  // bin indexes, strongest first
    uint32_t usable;        // entries of order that may be taken
    // Set by the caller once a bin of this frame was refined and the signals have not changed since:
    // a window the measurement cache then holds is not measured again.
    bool frameMeasured = false;
};

// Trajectory entries a refinement works with (one per frame from the window's first frame).
// As many as the measurement record's per-frame values (the measurement reads no more); a
// refinement window is at most 0.15 s, about 14 frames, so a trajectory never reaches the bound.
constexpr uint32_t kRefineTrajectoryFrames = kPartialChangeFrames;

// Searches the centre frequency in [lo, hi] Hz of the partial around frame whose frequency trajectory
// (Hz per frame from the window's first frame in rec->frequencyChanges, 0 = none) and window are in
// rec. The trajectory is warped towards each probed centre (centres held in the analysed range of
// the worker's run, ctx->run); on the first pass the search may slide up to steps - 1 interval widths
// to the better side; the interval then halves towards the better probe until a quarter of it is at most
// 0.9 x precision. rec receives the best probe measured (its frequency the centre). Returns 0 when the
// best centre lies inside the final interval, 1 when the search kept moving up, -1 when it kept moving
// down or found nothing.
int32_t DLRefinePartial(DLBlockState* ctx, uint32_t frame, DLPartialRecord* rec, uint32_t steps, float lo, float hi,
                        float precision);

// Fits the centre frequency in [lo, hi] Hz of the partial of rec around frame (trajectory and window as
// for DLRefinePartial) from four or five probes instead of a halving search: the quarter points and the
// middle of the range, the top of the parabola through their scores and, for a top beyond a quarter
// point, the top of a second parabola through it and the two probes nearest it. rec receives the best
// probe measured (its frequency the centre). Returns 0 when the parabola bends down with its top inside
// [lo, hi], 1 when the scores rise to above hi, -1 when they rise to below lo or nothing was found.
// middle, when given, receives the probe of the range's middle (its frequency the centre), or a
// frequency of 0 when the quarter points found nothing and the middle was not probed.
// With an amplitude `unheard` above 0, quarter points that both measure under it end the fit at once:
// it returns kFitUnheard, rec empty and middle's frequency 0 (a partial within the range shows at a
// quarter point no more than a few dB under its own level). Without phases, the phase of rec and middle
// is left at the probe window's first sample, not carried to the frame (for a caller that reads no phase).
constexpr int32_t kFitUnheard = 2;
int32_t DLFitPartialVertex(DLBlockState* ctx, uint32_t frame, DLPartialRecord* rec, float lo, float hi,
                           DLPartialRecord* middle = nullptr, float unheard = 0.0f, bool phases = true);

// Takes the next bin of the frame's order list (++*counter; callers start at -1) and refines it.
// Returns 0, leaving the bin untouched, when no bin is left, the bin is empty or it lies below the
// level floor (amplitude / (2 x DLRunBinCount) / 0.7071067812 < 1). Otherwise the bin is consumed
// (amplitude 0) and 1 is returned with *out the refined partial (score field = the bin's frequency,
// amplitude compressed) or cleared when the refinement was rejected.
uint32_t DLRefineNextBin(DLBlockState* ctx, uint32_t frame, const DLFrameBins* bins, DLPartialRecord* out,
                         int32_t* counter);

// Follows peak (a peak of frame's list) through the neighbouring frames' peak lists (peaks: 512 slots
// per frame, counts one per frame, both from the block's first frame; up to the end frame + look-ahead)
// and refines it over the trajectory found. Rewrites the peak (frequency, pitch, level, pan 0, bit 0
// of flags) and returns 1 only when the refinement is clearly better; else 0. A peak that no
// neighbouring frame continues, or that keeps exactly its frequency, is never rewritten.
uint32_t DLRefinePeakTrack(DLBlockState* ctx, uint32_t frame, DLSpectralPeak* peak, const DLSpectralPeak* peaks,
                           const uint16_t* counts);

// The level of the band records around f Hz in frame's ring slot: the larger of the lowest levels on
// each side (within 0.75 bin widths, among records within 1.5); -1 when no record is near; 0 when the
// frame lies outside the block and its look-ahead, or has no records.
float DLBandLevelNear(DLBlockState* ctx, int32_t frame, float f);
