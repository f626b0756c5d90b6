// The per-worker state of a frame's fundamental candidates: the candidate array with its order list,
// the count of notes already taken in the frame, the recent-note window, the peak-claims table and the
// per-harmonic overlap lists. Also the note-window record. One per worker, touched only on that
// worker's thread (the note window is handed to the next block through the block hand-over by copy).
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"

struct DLBlockState;
struct DLHypothesisMatches;

// Notes one note-window entry holds.
constexpr uint32_t kFrameNotesMax = 96;
// Claims one peak keeps per harmonic number.
constexpr uint32_t kPeakClaimPlaces = 10;
// Harmonic numbers whose shared peaks are shared out between candidates.
constexpr uint32_t kSharedHarmonicsMax = 24;
// Harmonic indexes whose claims are kept: the sharing-out reads the claims of a shared harmonic's
// proper divisors only, all below half of kSharedHarmonicsMax.
constexpr uint32_t kClaimedHarmonics = kSharedHarmonicsMax / 2;

// One note of a note-window entry.
struct DLFrameNote {
    float f0;             // fundamental, Hz
    float second;         // a second frequency value of the frame loop; not read here
    float inharmonicity;  // B
    int16_t pan;          // -32767 (left) .. 32767 (right)
    uint8_t valid;        // 1 = valid
    uint8_t spare;
    struct {
        float amplitude;  // compressed scale
        float pitch;      // pair 0's pitch is the note's pitch
    } harmonics[kRecordHarmonics];
};

// One entry of the note window: the notes found in one frame. Entry 0 is the most recent frame.
struct DLFrameNotes {
    DLFrameNote notes[kFrameNotesMax];
    uint16_t count;  // 0..kFrameNotesMax
};

// What the clean-up last worked out for one candidate record from its slot amplitudes: the shaped
// amplitudes and envelope, and the wide-shaped amplitudes of the final sums. Each half holds the
// inputs it came from and is reused only while they are bit for bit the same (most records come
// through a selection pass untouched, and the shaping is a pure function of them).
struct DLShapedAmplitudes {
    struct Half {
        uint8_t valid;
        uint8_t modes[3];  // modeWide, modeVoice, modeLow of the run it was worked out for
        int32_t count;     // harmonics
        float frequency;
        float input[kRecordHarmonics];
        float shaped[kRecordHarmonics];
        float envelope[kRecordHarmonics];  // the narrow half only
        float expanded[kRecordHarmonics];  // the narrow half only: the inputs on the expanded scale
    };
    Half narrow;
    Half wide;
};

// A frame's peak in the frequency order of the state's peak index, with the values the harmonic
// matching scans by (copied from the peak, which the selection passes never change them in), so
// that the scan reads a short dense array instead of whole peak records.
struct DLOrderedPeak {
    float frequency;
    float pitch;
    int32_t pan;
    int32_t peak;  // the peak's index in the frame's row
};

// The candidate state of one worker: the candidate table of its block state (DLBlockState's
// candidateTable, pointing back at the state). While the search fills it, count is the number of
// records; once ranked, it is the length of the order list. noteWindow is the group history the
// selection hands in for the frame.
struct DLCandidateState {
    DLBlockState* block;                 // peak order and buckets, sort stacks, band-record ring
    DLFundamentalCandidate* candidates;  // kMaxFrameCandidates records
    uint16_t* order;                     // kMaxFrameCandidates positions
    uint16_t count;                      // candidates of the frame, 0..kMaxFrameCandidates
    uint16_t frameCandidateTotal;        // count when the frame was last ranked
    uint32_t DLNotesTaken;               // notes already taken in this frame
    DLFrameNotes* noteWindow;            // noteWindowCapacity entries, most recent first
    uint32_t noteWindowCapacity;
    uint32_t noteWindowCount;            // entries holding frames, 0..noteWindowCapacity
    int16_t* peakClaims;                 // [peak][claimed harmonic][place]: order positions
    uint8_t* peakClaimCounts;            // [peak][claimed harmonic]: places filled
    uint16_t* overlapLists;              // [harmonic][kMaxFrameCandidates] order positions
    uint16_t overlapCounts[kRecordHarmonics];
    float upperFrequencyLimit;           // Hz: candidates above it are never chosen
    double timeStep;                     // seconds per analysis frame
    DLHypothesisMatches* matches;        // the search's reused matches (candidate_construction.h); may be null
    DLShapedAmplitudes* shapes;          // kMaxFrameCandidates entries, by record index; may be null
    DLOrderedPeak* orderedPeaks;         // kMaxFramePeaks entries, filled by DLIndexPeaksByFrequency
    DLFrameNotes* blockHistory;          // the group history of the worker's block, kept from block to block
    uint32_t blockHistoryCapacity;       // entries blockHistory holds
};

// Allocates the state's arrays (zeroed: no claims) for a worker's block state with a note
// window of windowEntries entries; upper limit and time step are the caller's to set. Returns false,
// with nothing allocated, when memory runs out.
bool DLCandidateStateInit(DLCandidateState* state, DLBlockState* block, uint32_t windowEntries);
// The state's block history grown to hold at least entries entries (their contents undefined), or
// null when memory runs out. Kept from block to block so that a block's history is not made afresh.
DLFrameNotes* DLCandidateBlockHistory(DLCandidateState* state, uint32_t entries);

// Releases what DLCandidateStateInit made; the state may be initialised again.
void DLCandidateStateFree(DLCandidateState* state);

// The claim places of peak k's harmonic index h (below kClaimedHarmonics; kPeakClaimPlaces entries, of
// which DLPeakClaimCount are filled).
int16_t* DLPeakClaimsOf(DLCandidateState* state, uint32_t k, uint32_t h);
uint32_t DLPeakClaimCount(const DLCandidateState* state, uint32_t k, uint32_t h);

// max(1, trunc(seconds / time step + 0.5)); 1 without a time step.
uint32_t DLCandidateFramesFor(const DLCandidateState* state, double seconds);
