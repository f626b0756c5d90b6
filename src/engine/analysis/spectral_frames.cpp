// Spectral frames of the analysis (see spectral_frames.h): resolution geometry, per-group spectral
// buffers and the spectrum rings of a block state. The ring geometry globals are written on the
// starting thread; buffers and rings belong to one worker.
#include "engine/analysis/spectral_frames.h"

#include <algorithm>
#include <cstdlib>

#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"

// Derives the transform sizes from the run's bin count and the current track, and manages two
// kinds of zeroed worker memory: work arrays per spectral group and rings of kept spectra.
// DLSetupSpectrumRings has to run before DLAllocSpectrumRings, which sizes the rings from these
// globals; with the globals still at 0 a ring gets one placeholder cell and an entry count of 0.
// Each allocator undoes its own partial work through the matching free function.
uint32_t DLRingStride = 0;
uint32_t DLRingLookBack = 0;
uint32_t DLRingLength = 0;

void DLSpectrumGeometry(uint32_t mode, uint32_t* bins, uint32_t* bins2, uint32_t* fftLength, uint32_t* hop,
                        float* binWidth) {
    const uint32_t b = DLRunBinCount;
    if (mode <= 2) {
        // With B = 2048 the modes give 1024, 2048 and 4096 bins and FFT lengths of 2048, 4096 and
        // 8192, while the hop is 512 in all three.
        const uint32_t n = mode == 0 ? b / 2 : (mode == 1 ? b : 2 * b);
        *bins = n;
        *bins2 = n;
        *hop = b / 4;
        *fftLength = 2 * n;
    }
    // For a mode above 2 the caller's own hop and FFT length feed the two results below, so both
    // must hold values before the call.
    const DLTrack* track = DLTrackRecord(-1);
    const uint32_t frameSize = track == nullptr ? 0 : track->frameSize;
    const float rate = track == nullptr ? 0.0f : static_cast<float>(track->sourceFormat.sampleRate);
    *hop = std::max(frameSize, *hop);
    *binWidth = *fftLength == 0 ? 0.0f : rate / static_cast<float>(*fftLength);
}

uint32_t DLAllocSpectralBuffers(DLSpectralGroup* groups, uint32_t count) {
    const size_t cells = DLRunBinCount;
    const size_t doubles = static_cast<size_t>(4) * DLRunBinCount;
    for (uint32_t g = 0; g < count; ++g) {
        DLSpectralGroup& group = groups[g];
        group.peakMap = static_cast<DLSpectrumBin*>(std::calloc(cells == 0 ? 1 : cells, sizeof(DLSpectrumBin)));
        bool failed = group.peakMap == nullptr;
        for (uint32_t i = 0; i < 3; ++i) {
            // The sizes are in doubles, with B = DLRunBinCount: 4B + 1 for a time buffer and 8B +
            // 2 for a spectrum buffer, since a complex value takes two. The extra cells also keep
            // the request above zero when B is 0.
            group.timeBuffers[i] = static_cast<double*>(std::calloc(doubles + 1, sizeof(double)));
            group.spectrumBuffers[i] = static_cast<double*>(std::calloc(2 * doubles + 2, sizeof(double)));
            failed = failed || group.timeBuffers[i] == nullptr || group.spectrumBuffers[i] == nullptr;
        }
        if (failed) {
            // The inner loop assigns all seven pointers of this group even after a failure, so g +
            // 1 groups can be freed without reading a pointer that was never set.
            DLFreeSpectralBuffers(groups, g + 1);
            return 0;
        }
    }
    return 1;
}

void DLFreeSpectralBuffers(DLSpectralGroup* groups, uint32_t count) {
    for (uint32_t g = 0; g < count; ++g) {
        std::free(groups[g].peakMap);
        // Nulling the pointers lets the same groups be freed a second time without harm.
        groups[g].peakMap = nullptr;
        for (uint32_t i = 0; i < 3; ++i) {
            std::free(groups[g].timeBuffers[i]);
            std::free(groups[g].spectrumBuffers[i]);
            groups[g].timeBuffers[i] = nullptr;
            groups[g].spectrumBuffers[i] = nullptr;
        }
    }
}

void DLSetupSpectrumRings() {
    uint32_t bins = 0;
    uint32_t bins2 = 0;
    uint32_t fftLength = 0;
    uint32_t hop = 0;
    float binWidth = 0.0f;
    DLSpectrumGeometry(0, &bins, &bins2, &fftLength, &hop, &binWidth);
    const DLTrack* track = DLTrackRecord(-1);
    const uint32_t frameSize = track == nullptr ? 0 : track->frameSize;
    // The geometry raises the hop to at least one frame, so the stride is 0 only without a frame
    // size. A hop of 1024 and frames of 256 samples give 4.
    DLRingStride = frameSize == 0 ? 0 : hop / frameSize;
    DLRingLookBack = DLRingStride == 0 ? 0 : (DLRingStride - 1) / DLRingStride;
    DLRingLength = DLRingStride == 0 ? 0 : (DLRunOverlapFrames + DLBlockFrames) / DLRingStride;
}

uint32_t DLAllocSpectrumRings(DLBlockState* state) {
    const uint32_t entries = DLRingLookBack + DLRingLength;
    // Stored before the first allocation because DLFreeSpectrumRings reads it to know how many
    // entries to walk. The ring slots must be null on entry: a failure frees every slot that is
    // not.
    state->ringEntries = entries;
    for (uint32_t c = 0; c < state->channelGroupCount; ++c) {
        for (uint32_t mode = 0; mode < kSpectrumModes; ++mode) {
            DLSpectrumRingEntry* ring = static_cast<DLSpectrumRingEntry*>(
                std::calloc(entries == 0 ? 1 : entries, sizeof(DLSpectrumRingEntry)));
            state->rings[c][mode] = ring;
            if (ring == nullptr) {
                DLFreeSpectrumRings(state);
                return 0;
            }
        }
    }
    return 1;
}

void DLClearSpectrumRings(DLBlockState* state) {
    const uint32_t entries = state->ringEntries;
    for (uint32_t c = 0; c < state->channelGroupCount; ++c) {
        for (uint32_t mode = 0; mode < kSpectrumModes; ++mode) {
            DLSpectrumRingEntry* ring = state->rings[c][mode];
            if (ring == nullptr) continue;
            // Only the state is reset; the entry keeps its spectrum memory, which
            // DLFreeSpectrumRings releases later.
            for (uint32_t e = 0; e < entries; ++e) ring[e].state = kRingEmpty;
        }
    }
}

void DLFreeSpectrumRings(DLBlockState* state) {
    const uint32_t entries = state->ringEntries;
    // Covers all kMaxChannelGroups slots and not just channelGroupCount, so a ring is found
    // whatever the count is now. Unused slots have to be null.
    for (uint32_t c = 0; c < kMaxChannelGroups; ++c) {
        for (uint32_t mode = 0; mode < kSpectrumModes; ++mode) {
            DLSpectrumRingEntry* ring = state->rings[c][mode];
            if (ring == nullptr) continue;
            // The spectra go before the ring that holds their pointers. An entry that was never
            // kept still has the null from calloc, which free ignores.
            for (uint32_t e = 0; e < entries; ++e) std::free(ring[e].spectrum);
            std::free(ring);
            state->rings[c][mode] = nullptr;
        }
    }
    state->ringEntries = 0;
}
