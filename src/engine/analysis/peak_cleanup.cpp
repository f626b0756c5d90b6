// Peak list clean-up (see peak_cleanup.h).
#include "engine/analysis/peak_cleanup.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Peak records are large, so the order is settled on their indexes and the records are moved once.
// Each worker thread keeps the two lists from frame to frame.
struct OrderScratch {
    std::vector<uint32_t> order;
    std::vector<DLSpectralPeak> peaks;
};

thread_local OrderScratch scratch;

bool AnyNaNLevel(const DLSpectralPeak* peaks, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (std::isnan(peaks[i].level)) return true;
    }
    return false;
}

// The adjacent exchanges of the documented order, for lists holding a level that is not a number (no
// sort by comparison gives the same list for those).
void ExchangeOrder(DLSpectralPeak* peaks, uint32_t count) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (uint32_t i = 0; i + 1 < count; ++i) {
            if (!(peaks[i + 1].level > peaks[i].level)) continue;
            std::swap(peaks[i], peaks[i + 1]);
            swapped = true;
        }
    }
}

// scratch.order = the indexes of peaks[0 .. count), highest level first, equal levels in list order:
// the list the adjacent exchanges make, since they only ever swap a pair whose later level is higher.
// False (order unset) when a level is not a number.
bool LevelOrder(const DLSpectralPeak* peaks, uint32_t count) {
    if (AnyNaNLevel(peaks, count)) return false;
    std::vector<uint32_t>& order = scratch.order;
    order.resize(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [peaks](uint32_t a, uint32_t b) { return peaks[a].level > peaks[b].level; });
    return true;
}

// Rewrites peaks[0 .. kept) as the peaks the first kept entries of scratch.order name.
void TakeInOrder(DLSpectralPeak* peaks, uint32_t count, uint32_t kept) {
    const std::vector<uint32_t>& order = scratch.order;
    bool moved = kept != count;
    for (uint32_t i = 0; i < kept && !moved; ++i) moved = order[i] != i;
    if (!moved) return;
    scratch.peaks.assign(peaks, peaks + count);
    for (uint32_t i = 0; i < kept; ++i) peaks[i] = scratch.peaks[order[i]];
}

}  // namespace

void DLOrderPeaksByLevel(DLSpectralPeak* peaks, uint32_t count) {
    if (count < 2) return;
    if (!LevelOrder(peaks, count)) {
        ExchangeOrder(peaks, count);
        return;
    }
    TakeInOrder(peaks, count, count);
}

void DLOrderAndDeduplicatePeaks(DLSpectralPeak* peaks, uint16_t* count) {
    const uint32_t n = *count;
    if (n < 2) return;
    if (!LevelOrder(peaks, n)) {
        ExchangeOrder(peaks, n);
        scratch.order.resize(n);
        for (uint32_t i = 0; i < n; ++i) scratch.order[i] = i;
    }
    // A peak is deleted exactly when an earlier peak that stays lies nearer than kDuplicatePeakHz (the
    // deletions of a pass over the ordered list, the later entries moving up).
    std::vector<uint32_t>& order = scratch.order;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const float f = peaks[order[i]].frequency;
        bool near = false;
        for (uint32_t k = 0; k < kept && !near; ++k) near = std::fabs(peaks[order[k]].frequency - f) < kDuplicatePeakHz;
        if (!near) order[kept++] = order[i];
    }
    TakeInOrder(peaks, n, kept);
    *count = static_cast<uint16_t>(kept);
}
