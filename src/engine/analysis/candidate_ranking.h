// Ranking and clean-up of a frame's fundamental candidates before the next note is chosen: pruning by
// the notes already taken, history trace in the note window, harmonic series shaping, ranking,
// removal of near-duplicates, the peak-claims table and the sharing out of peaks that serve several
// candidates. Works on one worker's candidate and block state, on that worker's thread.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/candidate_state.h"

// Sums every candidate's slot amplitudes (over its harmonic count), resets the order list to
// 0..count-1, sorts it largest sum first, records the count as the frame's candidate total, then
// removes near-duplicates (DLRemoveDuplicateCandidates).
void DLRankCandidates(DLCandidateState* ctx);

// Removes every alive candidate that is within 0.4 of a pitch (or 6.5 Hz in the direction of the
// pitch difference) of a higher ranked alive one on a compatible pan side; the higher ranked always
// survives. Compacts the order list (order kept) and lowers the count.
void DLRemoveDuplicateCandidates(DLCandidateState* ctx);

// With t notes taken: nothing up to 11; from 12 candidates below 500 Hz go, from 16 below 600 Hz, from
// 20 below 750 Hz. Compacts the order list.
void DLPruneCandidatesByNoteCount(DLCandidateState* ctx);

// Rebuilds the claims of peakCount peaks: per peak and harmonic index below kClaimedHarmonics, the order
// positions of the first kPeakClaimPlaces candidates whose slot matched it; later claims are dropped.
void DLBuildPeakClaims(DLCandidateState* ctx, uint32_t peakCount);

// How many note-window entries back the candidate continues (0 for a removed candidate or an empty
// window), following the nearest note on a compatible pan side entry by entry, forgiving one miss
// once three entries after it match. frames: entries to look at, 0 for 0.1 s. With amps (48 entries,
// cleared first): per harmonic the largest matched note amplitude, decayed by 0.99 per entry.
uint8_t DLTraceCandidateHistory(DLCandidateState* ctx, const DLFundamentalCandidate* cand, float* amps,
                                uint32_t frames);

// The same trace with amps taken only from the entries skip and more frames back (over frames entries
// from there): what the note's harmonics stood at before the last skip frames.
uint8_t DLTraceCandidateHistoryFrom(DLCandidateState* ctx, const DLFundamentalCandidate* cand, float* amps,
                                    uint32_t frames, uint32_t skip);

// Computes the history length (over the whole note window) and the history maxima (over 0.1 s) of a
// candidate once (history length 255), as the two traces DLTraceCandidateHistory gives them.
void DLCandidateUpdateHistory(DLCandidateState* ctx, DLFundamentalCandidate* cand);

// Shares out a peak that is a harmonic of one candidate and the fundamental (or a lower harmonic) of
// another between them, each giving up what the other's series supports. Run after the clean-up's
// shaping, which leaves no amplitude in a record's slots past its count.
void DLResolveSharedHarmonics(DLCandidateState* ctx);

// The per-frame clean-up: prune, history, shaping (in voice mode less the segmented energy near each
// harmonic at frameIndex), ranking, duplicates, frequency order, claims of peakCount peaks, sharing
// (more than 24 peaks or low mode) and the final amplitude sums.
void DLCleanCandidates(DLCandidateState* ctx, uint32_t peakCount, int32_t frameIndex);
