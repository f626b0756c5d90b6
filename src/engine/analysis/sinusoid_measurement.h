// Sinusoid measurement on the band signals: the energy caches of a worker's measurement range, the
// quadrature correlation of a signal with a (possibly chirped) table sinusoid, the phase and amplitude
// estimates and their parabola fit, and DLMeasurePartial, which measures one partial around a frame.
// Sines come from DLSineTable through a 32.32 fixed-point phase accumulator. Every call works on one
// worker's block state; the sine table, window table and band filters are shared read-only.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"

struct DLBlockState;

// Where and how one measurement reads its signal.
struct DLMeasureDesc {
    const float* signal;  // samples at the signal's own rate
    float rate;           // Hz
    uint32_t decimation;  // of the signal against the full rate
    uint32_t start;       // [start, end) in the signal's samples
    uint32_t end;
    uint32_t frameSize;   // the frame step at the signal's rate
    double energy;        // of the signal over the measurement range (windowed or plain)
    float weight;         // mean window weight (windowed), else 0
};

// Sets the state's measurement range [start, end) (full-rate samples) and forgets every cached energy.
void DLResetMeasureCache(DLBlockState* state, uint32_t start, uint32_t end);

// Energy of group c's signal slot (0 input, 1..4 bands 0..3, 5 input copy) over the measurement range
// (divided by the slot's decimation). windowed 0: sum of x^2. windowed 1: sum of w x^2 with the
// analysis window stretched so that its middle sits on the middle of `frame` (at the slot's rate)
// and each half spans its side of the range; this also fills the slot's windowed copy and its mean
// weight. Cached per slot until the next DLResetMeasureCache.
double DLMeasureEnergy(DLBlockState* state, uint32_t c, uint32_t slot, uint32_t frame, uint32_t windowed);

// The windowed energies (DLMeasureEnergy, windowed 1) of the slot in each channel group of groupMask
// (bit c for group c) not yet measured since the last DLResetMeasureCache, worked out in one pass over
// the window: the same values as one DLMeasureEnergy call a group, in less time. With keepWeights the
// pass keeps the window's weights (a worker thread keeps the last sixteen windows read or kept), and any
// later windowed pass over a range of the same length with its frame's middle at the same place in it
// (around any frame, in any slot) reads them instead of stepping through the window table: for a mix
// measured before the two channels over its window, and for the next points re-estimated.
void DLMeasureWindowedGroups(DLBlockState* state, uint32_t slot, uint32_t frame, uint32_t groupMask,
                             bool keepWeights = false);

// The signal slot a measurement with band selector -1 (the input), 0..3 (a band) or 4 (the input copy)
// reads, as DLPrepareMeasurement picks it.
uint32_t DLMeasureSlot(int32_t selector);

// The samples a measurement reads: the windowed copy (its mean weight into *weight; its energy is
// worked out first when the cache lacks it) or the slot's own signal (*weight = 0).
const float* DLMeasureSignal(DLBlockState* state, uint32_t c, uint32_t slot, uint32_t frame, uint32_t windowed,
                             float* weight);

// Fills d for measuring [start, end) (full-rate samples) of group c with a band selector: -1 the
// input, 0..3 a band, 4 the input copy, kChooseBandSelector the band DLBandForFrequency(1, f) picks.
void DLPrepareMeasurement(DLBlockState* state, DLMeasureDesc* d, uint32_t start, uint32_t end, uint32_t frame,
                          uint32_t c, int32_t selector, uint32_t windowed, float f);

// The energies left over [start, end) after subtracting and adding a unit sine and cosine of
// frequency f Hz starting at `phase` (with the per-frame frequency changes): out = {E - 2 S_sin,
// E - 2 S_cos, E + 2 S_sin, E + 2 S_cos}. The channel group is r's pan side.
void DLQuadratureResiduals(DLBlockState* state, uint32_t start, uint32_t end, const DLPartialRecord* r,
                           const double* changes, double out[4], uint32_t frame, int32_t selector,
                           uint32_t windowed, float f, float phase);

// The phase (radians, [0, 2 pi)) at the window's first sample of a partial at f Hz.
float DLEstimatePhase(DLBlockState* state, uint32_t frame, uint32_t start, uint32_t end, const DLPartialRecord* r,
                      const double* changes, int32_t selector, uint32_t windowed, float f);

// Fits the residual energy after subtracting the partial (at r's phase) with amplitudes 8191.75,
// 16383.5 and 24575.25 by a parabola in the amplitude (coef). Returns the signal's energy (x the
// decimation, as full-rate energy), or 0 when the signal is silent.
double DLEstimateAmplitude(DLBlockState* state, uint32_t start, uint32_t end, const DLPartialRecord* r,
                           const double* changes, double coef[3], uint32_t frame, uint32_t windowed, float f);

// The parabola k2 x^2 + k1 x + k0 through three points; coef = {k2, k1, k0}.
void DLFitParabola(const double x[3], const double y[3], double coef[3]);
// mode 0: k2 x^2 + k1 x + k0; any other mode: -k1 x - k2 x^2.
double DLParabolaValue(const double coef[3], uint32_t mode, double x);
// The vertex x* = -k1 / (2 k2), with the parabola's value there in *minimum; returns x* held in
// [0, 32767].
float DLParabolaVertex(const double coef[3], double* minimum);

// Where a measurement leaves a partial's phase: carried on to the first sample of the measured frame, or
// at the first sample of its window, for a caller that reads the phase of few of its measurements (it
// carries those on with DLCarryPhaseToFrame).
enum class DLPhaseAt : uint8_t { kFrame, kWindowStart };

// Measures partial r around `frame`: phase (carried to the frame's first sample, or left at the window's
// with phaseAt), amplitude and score (the energy the partial explains) over r's window (or its saved copy
// with reuseWindow; otherwise the window is saved). useCopy measures the phase on the full-rate input
// copy instead of a band. Returns 1.0 when the score is above 0, else 0.0 (amplitude 0).
double DLMeasurePartial(DLBlockState* state, uint32_t frame, DLPartialRecord* r, uint32_t windowed,
                        uint32_t useCopy, uint32_t reuseWindow, DLPhaseAt phaseAt = DLPhaseAt::kFrame);

// Carries the phase of r, measured on its own window (not the saved copy) and left at the window's first
// sample (DLPhaseAt::kWindowStart), on to the first sample of `frame` as the measurement would have:
// frequency is r's frequency as the measurement left it (at the window's first sample).
void DLCarryPhaseToFrame(DLPartialRecord* r, uint32_t frame, float frequency);

// DLMeasurePartial on two partials, with the same results as measuring one after the other. Partials
// on the same window and band (their channel groups, frequencies and frequency changes may differ, but
// both are chirped or neither) are correlated together: the two correlations run interleaved, and
// partials alike but for their channel groups read each table entry of the phase pass once for both.
// A stored phase pass: the table sines and cosines (DLStoreSineCosineRun) that the phase pass of an
// unchirped partial reads from phase 0 at `step` a sample, for windows of up to `samples` samples.
struct DLStoredPhasePass {
    uint64_t step;
    uint32_t samples;
    const float* values;
};

// Floats the values of a stored phase pass over `samples` samples take.
uint32_t DLStoredPhasePassFloats(uint32_t samples);

// Stores the phase pass of an unchirped partial at f Hz on the full-rate input (band selector -1) over
// windows of up to `samples` samples into values (DLStoredPhasePassFloats(samples) floats), and returns
// the pass, which reads values.
DLStoredPhasePass DLStorePhasePass(float f, uint32_t samples, float* values);

// One window of the full-rate input made ready for measuring many unchirped partial pairs on it:
// channel groups 1 and 2 (left and right), windowed, each group's windowed samples copied out with
// their energy and mean weight, as DLMeasurePartialPair reads them from the state's caches.
struct DLInputWindowPair {
    uint32_t frame = 0;       // the frame the partials are measured around
    uint32_t start = 0;       // the window, full-rate samples
    uint32_t end = 0;
    bool ready = false;       // both groups have samples and a rate
    DLMeasureDesc d[2] = {};  // groups 1 and 2, over samples [0, n) of their copies
};

// Sets the state's measurement range to [start, end) (DLResetMeasureCache) and makes w for measuring
// around frame; each group's windowed samples go to `samples` (room for 2 x (end - start) floats),
// which must outlive w. The state's caches are left as a windowed measurement there leaves them.
void DLPrepareInputWindowPair(DLBlockState* state, uint32_t frame, uint32_t start, uint32_t end, float* samples,
                              DLInputWindowPair* w);

// DLMeasurePartialPair(state, w.frame, first, second, 1, 0, 0) read from a ready window instead of the
// state, with the same results: first and second must be unchirped records of w's window with band
// selector -1 and channel groups 1 and 2. A stored phase pass that covers the pair (at its step, the
// window no longer than it) is read instead of the table; null reads the table.
void DLMeasureInputWindowPair(const DLInputWindowPair& w, DLPartialRecord* first, DLPartialRecord* second,
                              const DLStoredPhasePass* stored);

void DLMeasurePartialPair(DLBlockState* state, uint32_t frame, DLPartialRecord* first, DLPartialRecord* second,
                          uint32_t windowed, uint32_t useCopy, uint32_t reuseWindow,
                          DLPhaseAt phaseAt = DLPhaseAt::kFrame);
