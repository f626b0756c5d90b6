// Index sorts of the per-frame candidate and peak lists (see index_sorts.h): one iterative quicksort
// shared by the three key kinds, and the peak frequency index with its 50 Hz buckets.
// Works on the caller's lists and stacks only.
#include "engine/analysis/index_sorts.h"

#include "engine/analysis/block_state.h"
#include "engine/analysis/index_quick_sort.h"

namespace {

// The right part of a split is sorted first. ascending: keys rise along the list; otherwise they fall.
template <typename KeyOf>
uint32_t QuickSortIndexes(uint16_t* list, uint32_t count, bool ascending, uint32_t* stackStart, uint32_t* stackEnd,
                          KeyOf key) {
    if (count > kMaxFrameCandidates) return 0;
    // "Stays before the pivot" tests: passed over from the right while at or beyond the pivot's key.
    auto staysRight = [ascending](float k, float p) { return ascending ? k >= p : k <= p; };
    auto staysLeft = [ascending](float k, float p) { return ascending ? k <= p : k >= p; };
    QuickSortIndexList(list, count, stackStart, stackEnd, key, staysRight, staysLeft);
    return 1;
}

}  // namespace

uint32_t DLSortCandidatesByFrequency(uint16_t* list, const DLFundamentalCandidate* candidates, uint32_t count,
                                     uint32_t* stackStart, uint32_t* stackEnd) {
    return QuickSortIndexes(list, count, true, stackStart, stackEnd,
                            [candidates](uint16_t i) { return candidates[i].frequency; });
}

uint32_t DLSortCandidatesByAmplitude(uint16_t* list, const DLFundamentalCandidate* candidates, uint32_t count,
                                     uint32_t* stackStart, uint32_t* stackEnd) {
    return QuickSortIndexes(list, count, false, stackStart, stackEnd,
                            [candidates](uint16_t i) { return candidates[i].amplitudeSum; });
}

uint32_t DLSortPeaksByFrequency(DLBlockState* state, uint16_t* list, const DLSpectralPeak* peaks, uint32_t count) {
    return QuickSortIndexes(list, count, true, state->sortStackStart, state->sortStackEnd,
                            [peaks](uint16_t i) { return peaks[i].frequency; });
}

uint32_t DLIndexPeaksByFrequency(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t n, uint32_t from) {
    if (n > kMaxFramePeaks) return 0;
    for (uint32_t i = from; i < n; ++i) state->peakOrder[i] = static_cast<uint16_t>(i);
    const uint32_t result = DLSortPeaksByFrequency(state, state->peakOrder, peaks, n);
    uint32_t position = 0;
    for (uint32_t k = 0; k < kPeakBuckets; ++k) {
        const float floor = 50.0f * static_cast<float>(k);
        while (position < n && peaks[state->peakOrder[position]].frequency < floor) ++position;
        state->peakBuckets[k] = static_cast<uint16_t>(position);
    }
    DLOrderedPeak* ordered = state->candidateTable.orderedPeaks;
    if (ordered != nullptr) {
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t k = state->peakOrder[i];
            ordered[i] = DLOrderedPeak{peaks[k].frequency, peaks[k].pitch, peaks[k].pan, k};
        }
    }
    return result;
}
