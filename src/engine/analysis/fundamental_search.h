// The fundamental candidate search of a frame: hypotheses from single peaks and from pairs of peaks,
// each extended over harmonics 1 to 8 by searching the peaks near the expected harmonic frequencies,
// and every complete assignment built into a candidate record (candidate_construction.h). Works on
// the worker's block state: its candidate table, the frame's frequency-ordered peak index (made by
// DLIndexPeaksByFrequency first) and the run's guide frequencies. Worker thread; no lock, no
// allocation (the recursion keeps its seeds on the stack, at most 8 levels deep).
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Seeds of harmonics 1..8: seeds.peak[n - 1] is the frame's peak assigned to harmonic n, -1 none.
struct DLSeedSlots {
    int32_t peak[8];
};

// Peaks below this level are empty and seed nothing.
constexpr float kSeedLevelFloor = 62.0f;
// Two peaks closer than this (Hz) form no pair.
constexpr float kPairMinimumHz = 15.0f;
// Pans at least this far apart belong to different sources.
constexpr int32_t kPanApart = 28673;
// Harmonics above this frequency (Hz) are not searched by the extension.
constexpr float kExtensionTopHz = 16000.0f;

// The harmonic number of frequency F for fundamental f: trunc(max(0, F / f + 0.5001)) as u16.
uint16_t DLHarmonicNumberOf(float frequency, float fundamental);

// max(8.5 Hz, f / 17.817154) for a negative direction, max(8.5 Hz, f / 16.817154) otherwise (a
// semitone below or above f in Hz); the floor is 10 Hz in the run's low mode.
float DLSemitoneTolerance(const DLRunSettings& run, int32_t direction, float f);

// max(8.5 Hz, f / 17.817154 / 4) for direction -1, max(8.5 Hz, f / 16.817154 / 3) for +1 (floor 10 Hz
// in the run's low mode): the reach of a window around an expected harmonic.
float DLWindowTolerance(const DLRunSettings& run, int32_t direction, float f);

// True with a mono source (fewer than 2 channel slots); otherwise when the pans are less than
// kPanApart apart.
bool DLPansCompatible(const DLSpectralPeak* a, const DLSpectralPeak* b);

// Empties the candidate table and fills it for the frame (a block frame) from its peaks: every peak
// of level kSeedLevelFloor or more alone, and every pan-compatible pair at least kPairMinimumHz apart
// whose difference frequency (or its half, or its third, then with odd harmonics only) fits both
// peaks within a semitone, tried as harmonics nl and nh of that fundamental and, for a plain fit,
// also as harmonics 2 and 4 of its half. A hypothesis must lie in [fundamentalMin, fundamentalMax] of
// the state (and within half a semitone of a guide frequency of the frame when one is loaded), with
// nl 1..8, nh at most 8 (a low peak above 3000 Hz only as harmonic 1, or 2 in the second try; nh at
// most 3, or 4, unless the low peak lies at or below 3000 Hz), both peaks' use counters of their
// slots below 3, and not already seeded (or, when the run seeks 3 voices or more in general mode,
// matched) so.
void DLFindPairHypotheses(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount, int32_t frame);

// Extends the seeds of slots lowSlot..highSlot (1-based; at least the outer two filled) one harmonic
// down and one up at a time: each window around the harmonic estimated from the two nearest seeds
// collects up to 8 peaks (level kSeedLevelFloor or more, pan within kPanApart of the seeds'
// level-weighted pan, use counter of the slot at most 2), and every choice (none or one of them) is
// followed. A complete assignment (down to harmonic 1 or below fundamentalMin, up to harmonic 8 or
// above kExtensionTopHz) is built into candidates with DLFindFundamentalCandidates.
void DLExtendCandidate(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount, int32_t lowSlot,
                       int32_t highSlot, DLSeedSlots seeds, int32_t frame);
