// Small numeric routines the analysis core calls from many places: the minimum length of a partial
// track, the unpitched band table look-ups, the harmonic-number range of a peak, matching scores
// between harmonics, pan closeness and a loudness weighting. No state of their own; the mode-dependent
// ones read the run record they are given, and several read the band table, which does not change
// while workers run. Any thread.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/block_state.h"

// Frames a partial track of this kind must span to be kept: 1 for a kind other than 1; otherwise
// 0.1 s (low mode: 0.1 s below 50 Hz, else 0.07 s), 0.025 s when the run seeks one voice, 0.1 s in
// voice mode, 0.05 s above 1000 Hz, else twenty periods held in 60..100 ms; in frames of the track's
// time step (track -1 = current), rounded, never below 1. The modes are the given run's.
uint32_t DLMinTrackFrames(const DLRunSettings& run, uint8_t kind, int32_t track, float f);
// The same with the modes of the current run as the mode views hold them: for stored notes trimmed
// outside any run (DLRetrimAllNotes). The note passes after a run take that run's record.
uint32_t DLMinTrackFrames(uint8_t kind, int32_t track, float f);

// 1 when at least m of the track's points count (neither kPointInterpolated nor kPointLowContinuity
// set), else 0; 0 for a track without points even when m is 0.
uint32_t DLTrackHasEnoughPoints(const DLPartialTrack* track, uint32_t m);

// The band table entry of an id (192 and up), or null.
const DLBandTableEntry* DLFindUnpitchedBand(uint32_t id);
// The low frequency of band n (from 1) of an entry: low + width x (n - 1) when that is below the
// entry's high end, else 0 (also 0 for an unknown id).
float DLUnpitchedBandFrequency(uint32_t id, uint32_t n);
// The band number (1..48) of an entry that frequency f falls nearest to, 0 when none.
uint32_t DLUnpitchedBandIndex(uint32_t id, float f);

// The harmonic numbers lo..hi that a peak at f Hz can be of a fundamental f0 with inharmonicity B,
// within tolerance t Hz (half-width at most 2), clamped to 1..48. The range may be empty (lo > hi).
void DLHarmonicNumberRange(int32_t* lo, int32_t* hi, float t, float f, float f0, float B);

// 1 - min(1, x): how well two measurements of a harmonic (levels a0, a1, frequencies f0, f1) fit
// together, from the level difference over scale and the frequency change in the direction of the
// larger level (divided by 8.5 Hz, 10 Hz in the run's low mode, below the split frequency; by 310 above it).
float DLHarmonicMatchScore(const DLRunSettings& run, float a0, float a1, float f0, float f1, float scale);

// True when |a1 - a0| < tolA, or the b-difference taken in the direction of the a-values is below
// tolB (6 when tolB is negative). Inline: the candidate search asks it of every record per hypothesis.
inline bool DLCloseEnough(float a0, float a1, float b0, float b1, float tolA, float tolB) {
    if (std::fabs(a1 - a0) < tolA) return true;
    const float difference = a1 > a0 ? b1 - b0 : b0 - b1;
    return difference < (tolB < 0.0f ? 6.0f : tolB);
}

// 1 for pans less than 28673 apart, falling linearly to 0 at the full distance 65534.
double DLPanCloseness(int32_t p, int32_t q);

// A compressed amplitude weighted by the loudness table's -40 dB row at f Hz (held in 20..14999),
// on the compressed scale again. 0 while the loudness table is not built.
double DLLoudnessWeighted(double a, float f);

// 0.99 to the power n.
double DLDecayFactor(uint32_t n);

// min(49, f / 18).
float DLPeakSpacingSteps(float f);

// Zeroed memory for a worker's large tables (count records of size bytes). A table of 2 MiB and more
// is mapped on its own, page-aligned, so only the pages a block writes become resident (2 MiB pages
// would make a partly written table resident in full); a smaller one comes from calloc. Null when
// memory runs out. Any thread; free with DLFreeWorkerTable.
void* DLAllocWorkerTable(size_t count, size_t size);
// Releases a table of DLAllocWorkerTable (null: nothing).
void DLFreeWorkerTable(void* table);
// Makes the whole pages of a worker table that every block writes in full resident in one call, at
// about a third of the cost of a first-touch fault a page; the contents stay as they are. Only for
// tables written in full, so it adds no memory. Without the system's support the first writes fault
// as before. Any thread.
void DLPopulateWorkerTable(void* table, size_t bytes);
// Makes resident every page that holds one of the bytes [from, from + bytes), which the caller is about
// to write (so the pages would become resident anyway), in one call instead of a first-touch fault a
// page: here a fault costs several times what a page made resident by the call does. The bytes must
// lie in one writable mapping; the contents stay as they are. Any thread.
void DLPopulateWrittenRange(void* from, size_t bytes);
