// Re-matching of a frame's fundamental candidates: appending a candidate, matching a candidate's
// harmonics to the frame's peaks, rebuilding candidates from the most recent notes, re-matching all
// candidates, and measuring missing even harmonics against the signal. Works on one worker's
// candidate and block state, on that worker's thread. The three rebuild entry points have no caller
// in the engine yet.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/candidate_state.h"

// Appends a candidate (f0 Hz, B, pan) with empty slots, slot 0's pitch that of f0 and its history
// not yet computed. Returns it, or null (nothing changed) when kMaxFrameCandidates exist. Of the flags
// it clears kCandidateDistinct only; it does not write the order list.
DLFundamentalCandidate* DLAddCandidate(DLCandidateState* ctx, int16_t pan, float f0, float B);

// Fills the candidate's slots keep.. from the frame's peaks (peakCount of them; indexes them by
// frequency in the block state): each harmonic up to 16100 Hz takes the best-fitting peak on a
// compatible pan side within its tolerance, its amplitude scaled by the fit. Slots below keep stay
// as they are. Afterwards the harmonic count is the last matched harmonic.
void DLMatchCandidatePeaks(DLCandidateState* ctx, DLFundamentalCandidate* cand, const DLSpectralPeak* peaks,
                           uint32_t peakCount, uint32_t keep);

// One candidate per valid note of the most recent note-window entry, matched to the peaks and shaped.
void DLRebuildCandidatesFromWindow(DLCandidateState* ctx, const DLSpectralPeak* peaks, uint32_t peakCount);

// Re-completes every candidate's slots with all matches kept.
void DLRematchAllCandidates(DLCandidateState* ctx, const DLSpectralPeak* peaks, uint32_t peakCount);

// Fills gaps among the first 16 harmonics of every candidate by measuring the block's signal at
// frame: an even harmonic without a peak, next to a strong one, of a candidate that has lasted 0.1 s.
// Expects the block's band signals prepared; uses the measurement cache of the block state.
void DLRemeasureCandidateHarmonics(DLCandidateState* ctx, uint32_t frame);
