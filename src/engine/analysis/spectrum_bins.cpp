// Spectrum bin preparation (see spectrum_bins.h).
#include "engine/analysis/spectrum_bins.h"

#include <cmath>
#include <cstring>

#include "document/notes/note_record.h"
#include "engine/analysis/index_quick_sort.h"

namespace {

// Prepares one frame's row of spectrum bins for peak picking: it moves partials to the bin of
// their own frequency, merges a left and a right row into a mixed one, and orders bin indices by
// amplitude. The sort works on an index list and leaves the bins where they are. It runs either in
// one go or in steps, where DLBeginBinOrder must come first and the same stacks and progress
// record go to each DLSettleBinOrder call.
bool HoldsPartial(const DLSpectrumBin& bin) { return bin.frequency != 0.0f && bin.amplitude > 0.0f; }

}  // namespace

int32_t DLPeakBinIndex(float frequency) {
    // Bin k is centred on (k + 1) x width: at a width of 10 Hz, 30 Hz gives int(3.5001) - 1 = 2
    // and 0 Hz gives -1. The width must not be 0.
    return static_cast<int32_t>(frequency / DLRunBinWidth + 0.5001f) - 1;
}

DLSpectrumBin* DLFrameBinRow(DLBlockState* state, uint32_t channel, int32_t frame) {
    if (channel >= state->channelGroupCount || state->spectral[channel].peakMap == nullptr) return nullptr;
    // The frame only passes a range check; whichever frame is asked for, the same row comes back.
    const int64_t row = static_cast<int64_t>(frame) - state->firstFrame;
    if (row < 0 || row >= static_cast<int64_t>(state->tableFrames)) return nullptr;
    return state->spectral[channel].peakMap;
}

uint32_t DLSortBinsByLevel(uint32_t* index, const DLSpectrumBin* bins, uint32_t count, uint32_t* stackStart,
                           uint32_t* stackEnd) {
    // Loudest first: entries no louder than the pivot stay on its right, ones no quieter on its left.
    QuickSortIndexList(
        index, count, stackStart, stackEnd, [bins](uint32_t i) { return bins[i].amplitude; },
        [](float k, float p) { return !(k > p); }, [](float k, float p) { return !(k < p); });
    return 1;
}

void DLBeginBinOrder(uint32_t count, uint32_t* stackStart, uint32_t* stackEnd, QuickSortProgress* progress) {
    QuickSortIndexListBegin(count, stackStart, stackEnd, progress);
}

void DLSettleBinOrder(uint32_t* index, const DLSpectrumBin* bins, uint32_t through, uint32_t* stackStart,
                      uint32_t* stackEnd, QuickSortProgress* progress) {
    // Key and comparisons must stay the same as in DLSortBinsByLevel, or bins of equal amplitude
    // could end up in another order than the full sort gives.
    QuickSortIndexListThrough(
        index, through, stackStart, stackEnd, progress, [bins](uint32_t i) { return bins[i].amplitude; },
        [](float k, float p) { return !(k > p); }, [](float k, float p) { return !(k < p); });
}

void DLSettleBins(DLSpectrumBin* row) {
    if (binCount == 0 || !(DLRunBinWidth > 0.0f)) return;
    for (uint32_t k = 0; k < binCount; ++k) {
        DLSpectrumBin& bin = row[k];
        if (bin.amplitude == 0.0f || bin.frequency == 0.0f) continue;
        // The cast truncates toward zero after the subtraction, so at a width of 10 Hz a frequency
        // of 3 Hz gives -0.1999 and lands in bin 0, where DLPeakBinIndex returns -1.
        const int64_t idx = static_cast<int64_t>(bin.frequency / DLRunBinWidth - 1.0f + 0.5001f);
        if (idx < 0 || idx >= static_cast<int64_t>(binCount) || idx == static_cast<int64_t>(k)) continue;
        DLSpectrumBin& there = row[idx];
        // On equal amplitudes the occupant stays and this bin keeps its old place. A weaker
        // occupant is overwritten, not swapped. A bin moved upward is met again later in the scan,
        // but then already sits at its own index.
        if (there.frequency != 0.0f && !(there.amplitude < bin.amplitude)) continue;
        there = bin;
        bin = DLSpectrumBin{};
    }
}

void DLMergeStereoBins(DLSpectrumBin* mixed, const DLSpectrumBin* left, const DLSpectrumBin* right) {
    // The mixed row is wiped before the sides are read, so it must not be the left or the right
    // row.
    std::memset(mixed, 0, sizeof(DLSpectrumBin) * DLRunBinCount);
    for (uint32_t k = 0; k < binCount; ++k) {
        const bool hasLeft = HoldsPartial(left[k]);
        const bool hasRight = HoldsPartial(right[k]);
        if (!hasLeft && !hasRight) continue;
        const float lL = hasLeft ? left[k].amplitude : 0.0f;
        const float lR = hasRight ? right[k].amplitude : 0.0f;
        DLSpectrumBin& out = mixed[k];
        if (!hasLeft || !hasRight || std::fabs(left[k].frequency - right[k].frequency) > kStereoMergeHz) {
            const DLSpectrumBin& stronger = lL > lR ? left[k] : right[k];
            out.frequency = stronger.frequency;
            out.amplitude = stronger.amplitude;
            out.pan = 0;
            continue;
        }
        const float levels[3] = {0.0f, lL, lR};
        out.pan = static_cast<int16_t>(DLPanFromChannelLevels(levels));
        // Both amplitudes are positive here, so the sum cannot be 0. Left 440 Hz at 3 and right
        // 440.5 Hz at 1 give 440.125 Hz and an amplitude of (9 + 1) / 4 = 2.5.
        out.frequency = (left[k].frequency * lL + right[k].frequency * lR) / (lL + lR);
        out.amplitude = (lL * lL + lR * lR) / (lL + lR);
    }
}
