// Peak list clean-up (see peak_cleanup.h).
#include "engine/analysis/peak_cleanup.h"

#include <cmath>
#include <utility>

void DLOrderPeaksByLevel(DLSpectralPeak* peaks, uint32_t count) {
    if (count < 2) return;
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

void DLOrderAndDeduplicatePeaks(DLSpectralPeak* peaks, uint16_t* count) {
    uint32_t n = *count;
    DLOrderPeaksByLevel(peaks, n);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = i + 1;
        while (j < n) {
            if (!(std::fabs(peaks[i].frequency - peaks[j].frequency) < kDuplicatePeakHz)) {
                ++j;
                continue;
            }
            for (uint32_t k = j; k + 1 < n; ++k) peaks[k] = peaks[k + 1];
            --n;
        }
    }
    *count = static_cast<uint16_t>(n);
}
