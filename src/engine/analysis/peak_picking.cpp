// Peak picking of one frame (see peak_picking.h).
#include "engine/analysis/peak_picking.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"
#include "engine/analysis/amplitude_sums.h"
#include "engine/analysis/block_tables.h"
#include "engine/analysis/partial_refinement.h"
#include "engine/analysis/spectrum_bins.h"
#include "engine/segmentation/segmentation_drivers.h"

namespace {

constexpr float kInverseSqrt2 = 0.7071067812f;
// The background of the voice mode: every layer, the voice-event tag.
constexpr uint32_t kAllLayers = 255;
constexpr uint32_t kVoiceEventTag = 64;

bool IsEmpty(const DLSpectrumBin& bin) { return bin.amplitude == 0.0f || bin.frequency == 0.0f; }

// A loud partial's window leaks beside it: 31 dB down 2.6 bins away, 41 dB at 4, 54 dB at 6.5 (a lone
// 330 Hz sine, measured), about 58 dB a decade further out. A peak that far under a stronger one
// (2 dB spare) cannot be told from its leakage: carried on, the refinement measures the leakage and
// keeps it, and a loud steady tone grows ghost tracks beside it, which break its note.
constexpr int64_t kLeakageBins = 8;

bool UnderNeighbourLeakage(const DLSpectralPeak* peaks, uint32_t count, uint32_t i, int64_t idx) {
    // 29 dB in compressed levels (amplitude^0.602): 7.43.
    const float nearest = peaks[i].level * 7.43f;
    for (uint32_t j = 0; j < count; ++j) {
        if (!(peaks[j].level > nearest)) continue;
        const int64_t d = std::abs(DLPeakBinIndex(peaks[j].frequency) - idx);
        if (d > kLeakageBins) continue;
        const double leakageDb = 29.0 + 58.0 * std::log10(std::max(2.6, static_cast<double>(d)) / 2.6);
        const double underDb = (20.0 / 0.6020599913) * std::log10(static_cast<double>(peaks[j].level) / peaks[i].level);
        if (underDb >= leakageDb) return true;
    }
    return false;
}

}  // namespace

uint32_t DLFramePeakLimit(const DLRunSettings& run) {
    return (run.modeFewPeaks || run.modeDense || run.modeGeneral) ? kFewPeaksLimit : kManyPeaksLimit;
}

void DLCarryPeaksIntoBins(DLBlockState* state, int32_t frame) {
    DLSpectrumBin* row = DLFrameBinRow(state, 0, frame);
    if (row == nullptr) return;
    uint32_t count = 0;
    const DLSpectralPeak* previous = DLFramePeaks(state, frame - 1, &count);
    const int64_t usable = binCount;
    for (uint32_t i = 0; i < count; ++i) {
        const DLSpectralPeak& peak = previous[i];
        const int64_t idx = DLPeakBinIndex(peak.frequency);
        if (idx < 0 || idx >= usable) continue;
        if (UnderNeighbourLeakage(previous, count, i, idx)) continue;
        int64_t chosen = -1;
        if (IsEmpty(row[idx])) {
            chosen = idx;
        } else if (idx >= 1 && IsEmpty(row[idx - 1])) {
            chosen = idx - 1;
        } else if (idx + 1 < usable && IsEmpty(row[idx + 1])) {
            chosen = idx + 1;
        }
        if (chosen < 0) continue;
        row[chosen].frequency = peak.frequency;
        row[chosen].pan = peak.pan;
        row[chosen].amplitude = 2.0f * static_cast<float>(DLRunBinCount) * peak.level * kInverseSqrt2;
    }
}

void DLPickFramePeaks(DLBlockState* state, int32_t frame) {
    DLSpectrumBin* row = DLFrameBinRow(state, 0, frame);
    DLSpectralPeak* peaks = DLFramePeakRow(state, frame);
    if (row == nullptr || peaks == nullptr || state->binOrder == nullptr) return;
    uint16_t& count = state->peakCounts[frame - static_cast<int32_t>(state->firstFrame)];

    for (uint32_t k = 0; k < binCount; ++k) {
        if (row[k].frequency == 0.0f) row[k].amplitude = 0.0f;
        row[k].amplitudeCopy = row[k].amplitude;
        state->binOrder[k] = k;
    }
    // The bins are taken strongest first and the picking mostly stops long before the weakest, so the
    // order is settled only as far as it is read.
    QuickSortProgress order;
    DLBeginBinOrder(binCount, state->binStackStart, state->binStackEnd, &order);

    const DLRunSettings& run = state->run;
    uint32_t limit = DLFramePeakLimit(run);
    if (count >= limit) return;
    DLFrameBins bins{row, state->binOrder, binCount};
    int32_t cursor = -1;
    for (;;) {
        DLSettleBinOrder(state->binOrder, row, static_cast<uint32_t>(cursor + 1), state->binStackStart,
                         state->binStackEnd, &order);
        DLPartialRecord found{};
        if (DLRefineNextBin(state, static_cast<uint32_t>(frame), &bins, &found, &cursor) == 0) return;
        // Picking changes no signal, so the frame's measured windows stay valid for its next bins.
        bins.frameMeasured = true;
        bool accepted = found.frequency != 0.0f;
        float level = found.amplitude;
        const int16_t pan = 0;
        if (accepted && run.modeVoice != 0) {
            const float x = DLBandEnergyNear(state, frame, static_cast<uint32_t>(DLPanSide(pan)), kAllLayers,
                                             kVoiceEventTag, found.frequency);
            if (x > kVoiceBackgroundFloor) {
                if (x * 0.5f <= level) {
                    level = DLSubtractAmplitude(level, x * 0.5f);
                } else {
                    accepted = false;
                }
            }
        }
        if (accepted) {
            DLSpectralPeak& peak = peaks[count];
            peak = DLSpectralPeak{};
            peak.frequency = found.frequency;
            peak.pitch = DLFrequencyToPitchF(found.frequency);
            peak.level = level;
            peak.score = static_cast<float>(found.score);
            peak.pan = pan;
            count = static_cast<uint16_t>(count + 1);
            if (count >= limit) return;
            continue;
        }
        if (count > kCrowdedFramePeaks) --limit;
        if (count >= limit) return;
    }
}
