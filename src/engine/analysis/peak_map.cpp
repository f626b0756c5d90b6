// The peak map of a block (see peak_map.h): windowed transforms of one frame at two resolutions,
// reused from the spectrum rings where stored, and the threshold peak picking into the group's row.
// The two frame windows are file-level engine globals built on the starting thread, read by workers.
#include "engine/analysis/peak_map.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/spectral_frames.h"
#include "platform/numeric_arrays.h"

namespace {

// Hann windows of n points for modes 1 and 2, keyed by their FFT length 2n (0: none yet).
double* frameWindows[2] = {nullptr, nullptr};
uint32_t frameWindowKeys[2] = {0, 0};

// Below this frequency the finer mode 2 adds its peaks.
constexpr float kFineModeTopHz = 220.0f;

// Writes the peaks of one mode's magnitudes into a peak map row.
void PickPeaks(const double* magnitudes, uint32_t n, uint32_t mode, float binWidth, float highest,
               DLSpectrumBin* row) {
    if (n < 2) return;
    const uint32_t b = DLRunBinCount;
    const float scale = static_cast<float>(2 * b) / static_cast<float>(n);
    // A full-scale sine under the Hann window; below this a local maximum is noise.
    const float threshold = static_cast<float>(2.0 * n * 0.7071067812 * 8.0);
    auto magnitude = [magnitudes](uint32_t j) { return magnitudes[j]; };
    auto scaled = [&magnitude, scale](uint32_t j) { return static_cast<float>(magnitude(j)) * scale; };
    // Bin k + 1 against its neighbours; each scaled level is worked out once and handed on to the next
    // bin (bin 0 counts as 0 beside bin 1).
    float left = 0.0f;
    float centre = 0.0f;
    for (uint32_t k = 0; k + 1 < n - 1; ++k) {
        const float frequency = static_cast<float>(k + 1) * binWidth;
        // Frequencies only rise from here, so the first bin past a mode's limit ends its search.
        if (frequency > highest) return;
        if (mode == 2 && frequency >= kFineModeTopHz) return;
        if (k == 0) centre = scaled(1);
        const float right = scaled(k + 2);
        const bool peak = centre >= threshold && centre >= left && centre >= right;
        const float level = centre;
        left = centre;
        centre = right;
        if (!peak) continue;
        DLSpectrumBin& cell = row[(static_cast<uint64_t>(b) * k) / n];
        if (!(cell.amplitude < level)) continue;
        cell.amplitude = level;
        cell.frequency = 0.0f;
        // Bin 0 never counts: it carries the offset, not the partial.
        double weighted = 0.0;
        double sum = 0.0;
        for (uint32_t j = std::max(1u, k); j <= std::min(k + 2, n - 1); ++j) {
            weighted += static_cast<double>(j) * binWidth * magnitude(j);
            sum += magnitude(j);
        }
        if (sum != 0.0) cell.frequency = static_cast<float>(weighted / sum);
    }
}

// How many of a mode's n magnitudes PickPeaks reads: it stops at the first bin past the mode's limit
// and reads up to the bin after the last one it looks at. Kept per worker thread for the two modes.
uint32_t PickedBins(uint32_t n, uint32_t mode, float binWidth, float highest) {
    struct Known {
        uint32_t n = 0;
        float binWidth = 0.0f;
        float highest = 0.0f;
        uint32_t count = 0;
    };
    thread_local Known known[2];
    Known& k = known[mode == 2 ? 1 : 0];
    if (k.n == n && k.binWidth == binWidth && k.highest == highest) return k.count;
    uint32_t count = n;
    for (uint32_t j = 0; n >= 2 && j + 1 < n - 1; ++j) {
        // The same test as PickPeaks's, on the same float.
        const float frequency = static_cast<float>(j + 1) * binWidth;
        if (frequency > highest || (mode == 2 && frequency >= kFineModeTopHz)) {
            count = std::min(n, j + 2);
            break;
        }
    }
    k = Known{n, binWidth, highest, count};
    return count;
}

}  // namespace

void DLFreeFrameWindows() {
    for (uint32_t i = 0; i < 2; ++i) {
        FreeArray(frameWindows[i]);
        frameWindows[i] = nullptr;
        frameWindowKeys[i] = 0;
    }
}

namespace {

// The ring entry (before the look-back offset) that holds the spectra of a frame of the run.
int32_t RingIndex(const DLRunSettings& run, int32_t frame) {
    const int32_t overlap = static_cast<int32_t>(run.overlapFrames);
    const int32_t f = std::min(std::max(frame - overlap, 0), overlap + static_cast<int32_t>(run.blockFrames) - 1);
    const int32_t stride = static_cast<int32_t>(DLRingStride);
    return stride == 0 ? -static_cast<int32_t>(DLRingLookBack) - 1 : f / stride + 1;
}

// DLMeasureFrameSpectrum; a spectrum transformed here is kept in its ring entry only with keep.
void MeasureFrame(DLBlockState* state, uint32_t c, int32_t p, DLFftPlan* plans[2], bool keep) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0) return;
    const uint32_t frameSize = track->frameSize;
    // The block geometry of the worker's run (none for the window set-up without a state).
    const uint32_t overlap = state != nullptr ? state->run.overlapFrames : 0;
    const uint32_t blockFrames = state != nullptr ? state->run.blockFrames : 0;

    const int32_t frame = p / static_cast<int32_t>(frameSize);
    const int32_t f = std::min(std::max(frame - static_cast<int32_t>(overlap), 0),
                               static_cast<int32_t>(overlap + blockFrames) - 1);
    DLSpectrumBin* row = nullptr;
    if (state != nullptr) {
        if (c >= state->channelGroupCount) return;
        const int32_t rowIndex = frame - static_cast<int32_t>(state->firstFrame);
        // A frame outside the map has nowhere to go; its spectra still fill the rings.
        if (rowIndex >= 0 && static_cast<uint32_t>(rowIndex) < DLLookaheadFrames + blockFrames) {
            row = state->spectral[c].peakMap;
            std::memset(row, 0, DLRunBinCount * sizeof(DLSpectrumBin));
        }
    }

    for (uint32_t mode = 1; mode <= 2; ++mode) {
        uint32_t n = 0;
        uint32_t n2 = 0;
        uint32_t fftLength = 0;
        uint32_t hop = 0;
        float binWidth = 0.0f;
        DLSpectrumGeometry(mode, &n, &n2, &fftLength, &hop, &binWidth);
        const uint32_t w = mode - 1;
        if (state == nullptr) {
            if (frameWindowKeys[w] != fftLength) {
                FreeArray(frameWindows[w]);
                frameWindows[w] = NewDoubleArray(n == 0 ? 1 : n);
                MakeHannWindow(frameWindows[w], n);
                frameWindowKeys[w] = fftLength;
            }
            continue;
        }
        if (frameWindows[w] == nullptr || n == 0) continue;

        double* spectrum = state->spectral[c].spectrumBuffers[mode];
        DLSpectrumRingEntry* ring = state->rings[c][mode];
        const int32_t lookBack = static_cast<int32_t>(DLRingLookBack);
        const int32_t r = RingIndex(state->run, frame);
        // Also held to the entries the ring was made with.
        const bool inRing = ring != nullptr && r >= -lookBack && r < static_cast<int32_t>(DLRingLength) &&
                            static_cast<uint32_t>(r + lookBack) < state->ringEntries;
        DLSpectrumRingEntry* entry = inRing ? &ring[r + lookBack] : nullptr;
        // Only the magnitudes the picking reads are worked out, kept and taken back.
        const uint32_t picked = PickedBins(n, mode, binWidth, state->run.highestFrequency);
        if (entry != nullptr && entry->state == kRingStored) {
            std::memcpy(spectrum, entry->spectrum, static_cast<size_t>(picked) * sizeof(double));
        } else {
            // An entry marked to be stored once keeps that mark until its spectrum is in.
            if (!keep) entry = nullptr;
            if (entry != nullptr && entry->state != kRingStoreOnce) entry->state = kRingComputing;
            double* samples = state->spectral[c].timeBuffers[mode];
            // The window's n samples under the frame window, zero where they fall outside the block's
            // buffer (the window is never negative); the transform takes the n zeros after them as read.
            const int64_t q = static_cast<int64_t>(f + static_cast<int32_t>(overlap)) * frameSize;
            const int64_t first = q + hop + frameSize / 2 - (q % hop) - hop / 2 - n / 2;
            const float* input = state->bandSignals[c].slots[0];
            const double* window = frameWindows[w];
            // Samples [from, to) of the window lie inside the buffer.
            const int64_t buffered = static_cast<int64_t>(DLBlockBufferSamples);
            const int64_t from = std::clamp<int64_t>(-first, 0, n);
            const int64_t to = input == nullptr ? from : std::clamp<int64_t>(buffered - first, from, n);
            for (int64_t j = 0; j < from; ++j) samples[j] = 0.0;
            for (int64_t j = from; j < to; ++j) samples[j] = static_cast<double>(input[first + j]) * window[j];
            for (int64_t j = to; j < n; ++j) samples[j] = 0.0;
            DLFftPlan*& plan = plans[w];
            if (plan != nullptr && plan->size != fftLength) {
                DLFreeFftPlan(plan);
                plan = nullptr;
            }
            if (plan == nullptr) plan = DLNewFftPlan(fftLength);
            // The peaks are picked from the magnitudes alone, so no phase is worked out.
            DLFftForwardMagnitudesPadded(spectrum, samples, n, fftLength, picked, plan);
            // An entry's spectrum is made when it is first kept; without memory the entry stays empty.
            if (entry != nullptr && entry->spectrum == nullptr) {
                entry->spectrum = static_cast<double*>(std::malloc(static_cast<size_t>(n) * sizeof(double)));
                if (entry->spectrum == nullptr) entry->state = kRingEmpty;
            }
            if (entry != nullptr && entry->spectrum != nullptr) {
                std::memcpy(entry->spectrum, spectrum, static_cast<size_t>(picked) * sizeof(double));
                if (entry->state == kRingStoreOnce) {
                    entry->state = kRingEmpty;
                } else if (entry->state == kRingComputing) {
                    entry->state = kRingStored;
                }
            }
        }
        if (row != nullptr) PickPeaks(spectrum, n, mode, binWidth, state->run.highestFrequency, row);
    }
}

}  // namespace

void DLMeasureFrameSpectrum(DLBlockState* state, uint32_t c, int32_t p, DLFftPlan* plans[2]) {
    MeasureFrame(state, c, p, plans, true);
}

void DLMeasureBlockFrame(DLBlockState* state, uint32_t c, int32_t f, int32_t end, DLFftPlan* plans[2]) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0) return;
    // The rings are cleared with each block, so only a later frame of the same entry reads it.
    const bool keep = f + 1 < end && RingIndex(state->run, f + 1) == RingIndex(state->run, f);
    MeasureFrame(state, c, f * static_cast<int32_t>(track->frameSize), plans, keep);
}
