// The per-worker candidate state (see candidate_state.h): allocation and small accessors.
#include "engine/analysis/candidate_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/analysis/candidate_construction.h"

bool DLCandidateStateInit(DLCandidateState* state, DLBlockState* block, uint32_t windowEntries) {
    // Everything is built in a local copy and handed over only on success, so a failure leaves the
    // caller's state as it was. Arrays the state already holds are not released here; free it
    // first.
    DLCandidateState made{};
    made.block = block;
    made.candidates =
        static_cast<DLFundamentalCandidate*>(std::calloc(kMaxFrameCandidates, sizeof(DLFundamentalCandidate)));
    made.order = static_cast<uint16_t*>(std::calloc(kMaxFrameCandidates, sizeof(uint16_t)));
    // At least one entry is allocated even for an empty window, since a zero-sized request may
    // return null and look like a failure. The capacity still records the number asked for.
    made.noteWindow = static_cast<DLFrameNotes*>(std::calloc(std::max<uint32_t>(1, windowEntries), sizeof(DLFrameNotes)));
    const size_t claims = static_cast<size_t>(kMaxFramePeaks) * kClaimedHarmonics * kPeakClaimPlaces;
    // The claims stay uninitialised; the zeroed counts are what say that no place is filled, so
    // read the count before the places.
    made.peakClaims = static_cast<int16_t*>(std::malloc(claims * sizeof(int16_t)));
    made.peakClaimCounts = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(kMaxFramePeaks) * kClaimedHarmonics, 1));
    made.overlapLists =
        static_cast<uint16_t*>(std::calloc(static_cast<size_t>(kRecordHarmonics) * kMaxFrameCandidates, sizeof(uint16_t)));
    made.matches = DLHypothesisMatchesMake();
    made.shapes = static_cast<DLShapedAmplitudes*>(std::calloc(kMaxFrameCandidates, sizeof(DLShapedAmplitudes)));
    made.orderedPeaks = static_cast<DLOrderedPeak*>(std::calloc(kMaxFramePeaks, sizeof(DLOrderedPeak)));
    if (!made.candidates || !made.order || !made.noteWindow || !made.peakClaims || !made.peakClaimCounts || !made.overlapLists ||
        !made.matches || !made.shapes || !made.orderedPeaks) {
        DLCandidateStateFree(&made);
        return false;
    }
    made.noteWindowCapacity = windowEntries;
    *state = made;
    return true;
}

// The block state is not owned and only its pointer is dropped. The block history is released too,
// although it is allocated later, on demand.
void DLCandidateStateFree(DLCandidateState* state) {
    std::free(state->candidates);
    std::free(state->order);
    std::free(state->noteWindow);
    std::free(state->peakClaims);
    std::free(state->peakClaimCounts);
    std::free(state->overlapLists);
    DLHypothesisMatchesFree(state->matches);
    std::free(state->shapes);
    std::free(state->orderedPeaks);
    std::free(state->blockHistory);
    *state = DLCandidateState{};
}

DLFrameNotes* DLCandidateBlockHistory(DLCandidateState* state, uint32_t entries) {
    if (entries <= state->blockHistoryCapacity && state->blockHistory != nullptr) return state->blockHistory;
    // The new buffer is obtained before the old one is freed, so on failure the old history and
    // its capacity remain usable. Growth copies nothing and invalidates pointers returned earlier.
    void* grown = std::malloc(sizeof(DLFrameNotes) * std::max<uint32_t>(1, entries));
    if (grown == nullptr) return nullptr;
    std::free(state->blockHistory);
    state->blockHistory = static_cast<DLFrameNotes*>(grown);
    state->blockHistoryCapacity = std::max<uint32_t>(1, entries);
    return state->blockHistory;
}

int16_t* DLPeakClaimsOf(DLCandidateState* state, uint32_t k, uint32_t h) {
    // With 12 claimed harmonics and 10 places, peak 2 and index 3 start at (2 * 12 + 3) * 10 =
    // 270. Nothing is range-checked, so an h of 12 would land in the next peak's claims.
    return state->peakClaims + (static_cast<size_t>(k) * kClaimedHarmonics + h) * kPeakClaimPlaces;
}

uint32_t DLPeakClaimCount(const DLCandidateState* state, uint32_t k, uint32_t h) {
    return state->peakClaimCounts[static_cast<size_t>(k) * kClaimedHarmonics + h];
}

uint32_t DLCandidateFramesFor(const DLCandidateState* state, double seconds) {
    // Written as a negation so that a NaN time step also gives 1.
    if (!(state->timeStep > 0.0)) return 1;
    // Rounds to the nearest frame: 0.1 s at 0.0116 s per frame is 8.6 and gives 9, while 0.004 s
    // rounds to 0 and is raised to 1.
    return std::max<uint32_t>(1, static_cast<uint32_t>(seconds / state->timeStep + 0.5));
}
