// Construction of fundamental candidate records from a seed assignment of harmonics 1..8: the
// fundamental and inharmonicity fitted to the seeds, every harmonic up to 16100 Hz matched to the
// best peak near it, and the record written into the block state's candidate table (over a weaker
// related record, over itself when rebuilt, else appended). Worker thread; no lock; the only call off
// the worker's own data is the message when the table fills (shown on the main thread only).
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// Harmonics are matched up to this frequency, Hz.
constexpr float kCandidateTopHz = 16100.0f;
// The message shown when the candidate table takes its last record.
constexpr const char* kFullCandidateTableKey = "kDLMaxRawFundamentalCandidates";

// Builds candidates from seeds[0..7] (the peaks of harmonics 1..8, -1 none; a longer array is read to
// its eighth entry) with pan pan. candidateIndex -1 builds new candidates: the hypotheses are the
// fundamental fitted freely and (when harmonic 1 has a seed) the one held at harmonic 1's frequency;
// each is kept unless a related record (same matched peaks where it has any, pitch within half a
// semitone or 6.5 Hz) is at least as strong, and replaces the weakest such record, or is appended
// (dropped once the table holds kMaxFrameCandidates; taking the last record shows
// kFullCandidateTableKey). candidateIndex >= 0 rebuilds that record from the free fit alone, in place.
// A hypothesis outside [fundamentalMin, fundamentalMax] of the state, or whose harmonics match no
// peak, writes nothing. Peaks must be indexed by frequency (DLIndexPeaksByFrequency). Returns true
// when a record was written; overwrote, when given, is set when a new candidate took the place of a
// record the table held (the call made again may then write once more) and cleared otherwise.
bool DLFindFundamentalCandidates(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount,
                                 const int32_t* seeds, int16_t pan, int32_t candidateIndex,
                                 bool* overwrote = nullptr);

// Rebuilds record candidateIndex in place as DLFindFundamentalCandidates(..., its pan, candidateIndex)
// would, reading the record it replaces first: when the free fit gives the record's own fundamental and
// inharmonicity bit for bit, each harmonic keeps the peak it matched and only those whose peak carries
// changedFlag in its flags are matched afresh. The caller guarantees that every other peak has only lost
// level or slot uses since the record was matched (their values can only have fallen, so the match is
// the same). Returns false, the record cleared, when nothing is written.
bool DLRebuildFundamentalCandidate(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount,
                                   const int32_t* seeds, int32_t candidateIndex, uint8_t changedFlag);

// Matches of hypotheses already tried in a frame's search: the search tries the same fundamental and
// inharmonicity again from many seed assignments (about half its tries), and within one search the
// peaks and their slot uses do not change, so a match found once is found the same again.
// Worker-owned, like the candidate table that points at it.
struct DLHypothesisMatches;
// Makes an empty store (nullptr when memory runs out; the search then matches every try afresh).
DLHypothesisMatches* DLHypothesisMatchesMake();
void DLHypothesisMatchesFree(DLHypothesisMatches* matches);
// Opens the store for one search of the state's peaks (forgetting earlier matches) and closes it
// when the search ends: only while open does DLFindFundamentalCandidates (candidateIndex -1) reuse
// what it matched, so a caller that changes the peaks between searches need do nothing more. While it
// is open only DLFindFundamentalCandidates writes the table: a try of a match written or dropped before
// in the search is then judged from where that match was written and from the records written over
// since.
void DLHypothesisMatchesOpen(DLHypothesisMatches* matches);
void DLHypothesisMatchesClose(DLHypothesisMatches* matches);
