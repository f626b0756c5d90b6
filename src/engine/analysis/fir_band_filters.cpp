// The four-band filter bank of the analysis (see fir_band_filters.h): edges by rate, kernel design and
// passband measurement, and the split of each block into decimated bands by 512-point FFT convolution.
// The bank and its set-up cache are engine globals written on the starting thread; the split writes
// only the worker's own block state.
#include "engine/analysis/fir_band_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/tracks/track_table.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/analysis_support.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/fir_design.h"
#include "engine/analysis/measurement_windows.h"

// Ordered from the top band down; DLBandFilters uses the same index, and band k is written to
// signal slot k + 1.
DLBandEdge DLBandEdges[kMaxFilterBands];
DLBandFilter DLBandFilters[kMaxFilterBands];
// 0 means that no bank is built: the split then returns at once, and the signal allocation falls
// back to a single full-length band.
uint32_t DLBandCount = 0;

namespace {

// The rate, frame size and block frames the bank was last built for (all 0: not built).
uint32_t cachedRate = 0;
uint32_t cachedFrameSize = 0;
uint32_t cachedBlockFrames = 0;

// Window of the block's lowest analysed frequency (30 periods) that the band signals must cover.
constexpr uint32_t kSplitWindowKind = 0;

// The samples start at zero. A count of 0 still asks for one sample, so a null result can be read
// as a failed allocation.
float* AllocSamples(uint32_t count) {
    return static_cast<float*>(std::calloc(count == 0 ? 1 : count, sizeof(float)));
}

}  // namespace

// Designs the kernel from the band's edges, keeps its 512-point spectrum, then replaces passLow
// and passHigh with the range where the finished filter really has full gain. The edges asked for
// survive in designLow and designHigh.
uint32_t DLDesignBandFilter(DLBandFilter* band, double* h1, double* h2, double* scratch512) {
    band->spectrum = static_cast<double*>(std::calloc(2 * kBandFftLength, sizeof(double)));
    if (band->spectrum == nullptr) return 1;
    DLDesignFir(kBandFilterOrder, 1, h1, h2, band->rate, band->passHigh, band->passLow);
    // The kernel has kBandFilterOrder + 1 coefficients; the rest of the 512 points must be zero
    // for its spectrum to serve in a padded convolution.
    for (uint32_t i = 0; i < kBandFftLength; ++i) scratch512[i] = i <= kBandFilterOrder ? h1[i] : 0.0;
    DLFftForward(band->spectrum, scratch512, kBandFftLength, nullptr);
    // Saved before the measurement below overwrites the pass edges; the split needs the design
    // edges to tell a band-pass from the other kernels.
    band->designLow = band->passLow;
    band->designHigh = band->passHigh;

    // Width of one FFT bin at the full input rate, 93.75 Hz at 48000 Hz.
    const float binHz = band->rate / static_cast<float>(kBandFftLength);
    auto magnitude = [band](uint32_t b) {
        return std::hypot(band->spectrum[2 * b], band->spectrum[2 * b + 1]);
    };
    // A low edge of 0 marks a band that reaches down to zero frequency, so there is no lower slope
    // to measure and the 0 is kept.
    if (band->passLow != 0.0f) {
        uint32_t first = 0;
        for (uint32_t b = 1; b <= 255; ++b) {
            if (magnitude(b) >= 0.9999) {
                first = b;
                break;
            }
        }
        // The edge is put one bin below the first full-gain bin: at 48000 Hz a first bin of 20
        // gives 19 * 93.75 = 1781.25 Hz. With no such bin the band collapses onto its upper edge.
        band->passLow = first != 0 ? static_cast<float>(first - 1) * binHz : band->passHigh;
    }
    uint32_t last = 0;
    // Searches downwards from the last bin below half the rate. Stopping at 1 keeps the unsigned
    // counter from wrapping.
    for (uint32_t b = 255; b >= 1; --b) {
        if (magnitude(b) >= 0.9999) {
            last = b;
            break;
        }
    }
    // The upper edge is the full-gain bin itself, without the one-bin allowance of the lower edge.
    // When no bin qualifies, both edges end up equal and the passband is empty.
    band->passHigh = last != 0 ? static_cast<float>(last) * binHz : band->passLow;
    return 1;
}

// Derives the band edges from the rate, then designs the four filters. It returns early while the
// rate, frame size and block frames equal those of the last build.
uint32_t DLSetupBandFilters() {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr) return 1;
    const uint32_t rate = track->sourceFormat.sampleRate;
    const uint32_t frameSize = track->frameSize;
    if (rate == cachedRate && frameSize == cachedFrameSize && DLBlockFrames == cachedBlockFrames) return 1;

    // Must come before the records are reset below, since overwriting a spectrum pointer that is
    // still owned would leak it.
    DLFreeBandFilters();
    // The top band is decimated until its upper edge less a fortieth of the rate lies below 40 kHz.
    const uint32_t margin = rate / 40;
    // At 48000 Hz the margin is 1200 and 24000 - 1200 is below 40000, so d0 stays 1. At 192000 Hz
    // the margin is 4800: 91200 and then 43200 are too high, and d0 ends at 4.
    uint32_t d0 = 1;
    while (static_cast<int64_t>((rate / 2) / d0) - static_cast<int64_t>(margin) >= 40000) d0 *= 2;
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t d = d0 << k;
        // The next band's upper edge less the margin, so neighbouring bands overlap. At 48000 Hz
        // the first three bands run 10800-24000, 4800-12000 and 1800-6000 Hz. Signed arithmetic is
        // needed because the result can be negative: at 192000 Hz the third band gives 3000 -
        // 4800, which is raised to 0.
        const int64_t low = static_cast<int64_t>((rate / 4) / d) - static_cast<int64_t>(margin);
        DLBandEdges[k] = {static_cast<float>(std::max<int64_t>(low, 0)), static_cast<float>((rate / 2) / d), d};
    }
    // The last band continues the halving (up to 3000 Hz at 48000 Hz, decimation 8) but starts at
    // 0 instead of at a computed edge.
    DLBandEdges[3] = {0.0f, static_cast<float>((rate / 2) / (8 * d0)), 8 * d0};
    DLBandCount = kMaxFilterBands;

    double h1[kBandFilterOrder + 1];
    double h2[kBandFilterOrder + 1];
    double scratch[kBandFftLength];
    for (uint32_t k = 0; k < kMaxFilterBands; ++k) {
        DLBandFilter& band = DLBandFilters[k];
        const uint32_t d = DLBandEdges[k].decimation;
        band = DLBandFilter{};
        band.passLow = DLBandEdges[k].low;
        band.passHigh = DLBandEdges[k].high;
        band.designLow = band.passLow;
        band.designHigh = band.passHigh;
        band.bandRate = static_cast<float>(rate) / static_cast<float>(d);
        // The kernel is designed at the full input rate, because filtering comes before
        // decimation; bandRate is the rate of the decimated output.
        band.rate = static_cast<float>(rate);
        band.decimation = d;
        band.unit = 1;
        band.bandFrameSize = frameSize / d;
        band.frameSize = frameSize;
        band.bandFilterLength = kBandFilterOrder / d;
        band.filterLength = kBandFilterOrder;
        band.bandBufferLength = DLBlockBufferSamples / d;
        band.bufferLength = DLBlockBufferSamples;
        DLDesignBandFilter(&band, h1, h2, scratch);
    }
    // The key is stored after the build, since DLFreeBandFilters above has just cleared it.
    cachedRate = rate;
    cachedFrameSize = frameSize;
    cachedBlockFrames = DLBlockFrames;
    return 1;
}

// Clearing the cached key together with the spectra makes the next set-up rebuild even at an
// unchanged rate. It may run on an empty bank, where it frees null pointers.
void DLFreeBandFilters() {
    for (DLBandFilter& band : DLBandFilters) {
        std::free(band.spectrum);
        band.spectrum = nullptr;
    }
    DLBandCount = 0;
    cachedRate = 0;
    cachedFrameSize = 0;
    cachedBlockFrames = 0;
}

void DLChunkSpectrum(const float* input, double* out, double* scratch512, DLFftPlan* forward) {
    for (uint32_t i = 0; i < kBandChunkSamples; ++i) scratch512[i] = input[i];
    // The zeros leave room for the filter's tail: 256 samples convolved with 257 coefficients give
    // 512 points, which just fit without wrapping round onto the start.
    for (uint32_t i = kBandChunkSamples; i < kBandFftLength; ++i) scratch512[i] = 0.0;
    DLFftForward(out, scratch512, kBandFftLength, forward);
}

// Multiplies the two spectra bin by bin, which is convolution in time, and returns 512 /
// decimation filtered samples. scratch must hold 512 complex values and is overwritten, while the
// chunk's spectrum is left intact for the next band.
void DLFilterChunk(const double* chunkSpectrum, const DLBandFilter* band, double* out, double* scratch,
                   DLFftPlan* inverse) {
    for (uint32_t i = 0; i < kBandFftLength; ++i) {
        const double a = chunkSpectrum[2 * i];
        const double b = chunkSpectrum[2 * i + 1];
        const double c = band->spectrum[2 * i];
        const double d = band->spectrum[2 * i + 1];
        scratch[2 * i] = a * c - b * d;
        scratch[2 * i + 1] = a * d + b * c;
    }
    // Every d-th sample of the 512-point inverse is the (512 / d)-point inverse of the spectrum folded
    // onto its first 512 / d bins (bin k gathers bins k, k + 512 / d, ...): only those samples are
    // read, so the shorter transform gives them at a fraction of the cost.
    const uint32_t d = std::max<uint32_t>(band->decimation, 1);
    const uint32_t length = kBandFftLength / d;
    // The output is real, so the bins above length / 2 mirror those below and need no folding.
    // With d = 2 the length is 256, and bins 0 to 128 each gather their partner 256 higher.
    // Folding in place works because each write lands below every bin still to be read as a
    // partner.
    for (uint32_t k = 0; k <= length / 2; ++k) {
        double re = scratch[2 * k];
        double im = scratch[2 * k + 1];
        for (uint32_t j = 1; j < d; ++j) {
            re += scratch[2 * (k + j * length)];
            im += scratch[2 * (k + j * length) + 1];
        }
        scratch[2 * k] = re;
        scratch[2 * k + 1] = im;
    }
    DLFftInverse(out, scratch, length, inverse);
    if (d == 1) return;
    // DLFftInverse divides by its own length; the 512-point inverse divides by d times more.
    const double scale = 1.0 / static_cast<double>(d);
    for (uint32_t i = 0; i < length; ++i) out[i] *= scale;
}

// Overlap-add convolution: the input is cut into chunks, each chunk is transformed once, and its
// filtered, decimated output is added into every band at the chunk's position. The input in slot 0
// is only read.
void DLSplitIntoBands(DLBlockState* state) {
    const DLTrack* track = DLTrackRecord(-1);
    if (state == nullptr || track == nullptr || track->frameSize == 0 || DLBandCount == 0) return;
    const uint32_t frameSize = track->frameSize;
    const uint32_t rate = track->sourceFormat.sampleRate;
    const uint32_t bufferLength = DLBlockBufferSamples;

    // Only the frames that measurements around the block (and its look-ahead) can reach are filtered.
    uint32_t first = 0;
    uint32_t unused = 0;
    uint32_t last = 0;
    DLMeasureFrameRangeFrames(state->firstFrame, kSplitWindowKind, state->run.lowestFrequency, &first, &unused);
    DLMeasureFrameRangeFrames(DLLookaheadFrames + static_cast<uint32_t>(state->endFrame), kSplitWindowKind,
                              state->run.lowestFrequency, &unused, &last);
    const uint32_t totalFrames = state->run.blockFrames + 2 * state->run.overlapFrames;
    const uint32_t step = DLBandEdges[DLBandCount - 1].decimation;
    // Rounded down to a multiple of the largest decimation, so the start sample divides evenly by
    // every band's decimation. With a step of 8, a first frame of 13 becomes 8.
    const uint32_t startFrame = (first / step) * step;
    // Rounded up in the same way (50 becomes 56 with a step of 8), then capped at the frames the
    // block has.
    const uint32_t endFrame = std::min((std::min(totalFrames, last) + step - 1) / step * step, totalFrames);

    float chunk[kBandChunkSamples];
    double filtered[kBandFftLength];
    for (uint32_t c = 0; c < state->channelGroupCount; ++c) {
        float** slots = state->bandSignals[c].slots;
        const float* input = slots[0];
        if (input == nullptr) continue;
        if (DLBandCount == 1) {
            std::memcpy(slots[1], input, bufferLength * sizeof(float));
            std::memcpy(slots[kInputCopySlot], input, bufferLength * sizeof(float));
            continue;
        }
        for (uint32_t k = 0; k < DLBandCount; ++k) {
            const DLBandFilter& band = DLBandFilters[k];
            if (k == 0 && band.passLow == 0.0f) {
                std::memcpy(slots[1], input, bufferLength * sizeof(float));
            } else {
                // The chunks are added to the output, so whatever the previous block left in the
                // band would otherwise be mixed in.
                std::memset(slots[k + 1], 0, band.bandBufferLength * sizeof(float));
            }
        }
        std::memcpy(slots[kInputCopySlot], input, bufferLength * sizeof(float));

        // Chunks advance by their own length while their filtered outputs are twice as long, so
        // each output's second half overlaps the next one's first half and the two sum to the full
        // convolution.
        for (uint32_t at = startFrame * frameSize; at < endFrame * frameSize; at += kBandChunkSamples) {
            // A chunk that runs past the buffer is padded with zeros.
            const uint32_t available = std::min(kBandChunkSamples, bufferLength > at ? bufferLength - at : 0);
            std::memcpy(chunk, input + at, available * sizeof(float));
            std::fill(chunk + available, chunk + kBandChunkSamples, 0.0f);
            // One forward transform serves all the bands of this chunk; only the multiplication
            // and the inverse are repeated per band.
            DLChunkSpectrum(chunk, state->fftChunkSpectrum, state->fftChunkSamples, state->splitForward);
            for (uint32_t k = 0; k < DLBandCount; ++k) {
                const DLBandFilter& band = DLBandFilters[k];
                // This band already holds the copied input, so filtered output must not be added
                // on top.
                if (k == 0 && band.passLow == 0.0f) continue;
                DLFftPlan*& inverse = state->splitInverse[k];
                const uint32_t inverseLength = kBandFftLength / std::max<uint32_t>(band.decimation, 1);
                // The plans are kept in the worker's state from block to block. A bank rebuilt for
                // another rate can change a band's decimation, and a plan of the old length must
                // then be replaced.
                if (inverse != nullptr && inverse->size != inverseLength) {
                    DLFreeFftPlan(inverse);
                    inverse = nullptr;
                }
                if (inverse == nullptr) inverse = DLNewInverseFftPlan(inverseLength);
                DLFilterChunk(state->fftChunkSpectrum, &band, filtered, state->fftFilterSpectrum, inverse);
                const int32_t d = static_cast<int32_t>(band.decimation);
                const int32_t taps = static_cast<int32_t>(kBandChunkSamples) / d;
                // Starting half a kernel early removes the kernel's delay of 128 samples.
                const int32_t i0 = static_cast<int32_t>(at) / d - taps / 2;
                // The band-pass kernels come out with inverted sign, so their output is subtracted.
                const bool inverted = band.designLow > 0.0f && band.designHigh < static_cast<float>(rate) / 2.0f;
                float* out = slots[k + 1];
                const int32_t length = static_cast<int32_t>(band.bandBufferLength);
                // At the first chunk i0 can be negative: with at = 0 and d = 2, taps is 128 and i0
                // is -64, so j starts at 64 and output begins at index 0. The second condition
                // stops at the end of the band's buffer.
                for (int32_t j = std::max(0, -i0); j < 2 * taps && i0 + j < length; ++j) {
                    const float y = static_cast<float>(filtered[j]);
                    if (inverted) {
                        out[i0 + j] -= y;
                    } else {
                        out[i0 + j] += y;
                    }
                }
            }
        }
    }
}

// Allocates both sets of slots for every group, and checks them only afterwards. By then each
// pointer is either null or owned, so a failure can release everything through DLFreeBandSignals
// and return 0.
uint32_t DLAllocBandSignals(DLBandSignalGroup* a, DLBandSignalGroup* b, uint32_t groups) {
    for (uint32_t g = 0; g < groups; ++g) {
        for (DLBandSignalGroup* set : {a, b}) {
            for (float*& slot : set[g].slots) slot = nullptr;
            // Without a bank one full-length band is still allocated, so slots 0 and 1 exist
            // either way.
            const uint32_t bands = DLBandCount == 0 ? 1 : DLBandCount;
            set[g].slots[0] = AllocSamples(DLBlockBufferSamples);
            for (uint32_t k = 0; k < bands; ++k) {
                // Band lengths come from the filters, so the bank must be set up first; after a
                // rebuild with other decimations these buffers no longer fit.
                const uint32_t length = DLBandCount == 0 ? DLBlockBufferSamples : DLBandFilters[k].bandBufferLength;
                set[g].slots[k + 1] = AllocSamples(length);
            }
            if (DLBandCount != 0) set[g].slots[kInputCopySlot] = AllocSamples(DLBlockBufferSamples);
        }
        // Every block writes the first set's input, band and copy slots in full.
        DLPopulateWorkerTable(a[g].slots[0], sizeof(float) * DLBlockBufferSamples);
        for (uint32_t k = 0; k < DLBandCount; ++k) {
            DLPopulateWorkerTable(a[g].slots[k + 1], sizeof(float) * DLBandFilters[k].bandBufferLength);
        }
        if (DLBandCount != 0) DLPopulateWorkerTable(a[g].slots[kInputCopySlot], sizeof(float) * DLBlockBufferSamples);
    }
    for (uint32_t g = 0; g < groups; ++g) {
        for (DLBandSignalGroup* set : {a, b}) {
            const bool missing = set[g].slots[0] == nullptr || set[g].slots[1] == nullptr ||
                                 (DLBandCount != 0 && set[g].slots[kInputCopySlot] == nullptr);
            bool bandMissing = false;
            // Starts at 1 because slot 1, which holds band 0, is already part of the test above.
            for (uint32_t k = 1; k < DLBandCount; ++k) bandMissing = bandMissing || set[g].slots[k + 1] == nullptr;
            if (missing || bandMissing) {
                DLFreeBandSignals(a, b, groups);
                return 0;
            }
        }
    }
    return 1;
}

void DLFreeBandSignals(DLBandSignalGroup* a, DLBandSignalGroup* b, uint32_t groups) {
    for (uint32_t g = 0; g < groups; ++g) {
        for (DLBandSignalGroup* set : {a, b}) {
            // Goes over the whole slot array, not just the bands in use, so it does not depend on
            // DLBandCount still having its value from allocation.
            for (float*& slot : set[g].slots) {
                std::free(slot);
                slot = nullptr;
            }
        }
    }
}

// Creates one worker's transform buffers and forward plan, returning 0 with everything released if
// any of them is missing. The two spectrum buffers hold interleaved real and imaginary parts,
// hence twice the length.
uint32_t DLAllocBandScratch(DLBlockState* state) {
    state->fftChunkSpectrum = static_cast<double*>(std::calloc(2 * kBandFftLength, sizeof(double)));
    state->fftChunkSamples = static_cast<double*>(std::calloc(kBandFftLength, sizeof(double)));
    state->fftFilterSpectrum = static_cast<double*>(std::calloc(2 * kBandFftLength, sizeof(double)));
    state->splitForward = DLNewFftPlan(kBandFftLength);
    // The inverse plans are made by the split when first needed, at the length each band's
    // decimation calls for. They must be null before the failure path below, which passes them to
    // DLFreeFftPlan.
    for (DLFftPlan*& inverse : state->splitInverse) inverse = nullptr;
    if (state->fftChunkSpectrum == nullptr || state->fftChunkSamples == nullptr ||
        state->fftFilterSpectrum == nullptr || state->splitForward == nullptr) {
        DLFreeBandScratch(state);
        return 0;
    }
    return 1;
}

// Also cleans up a partly allocated state, and nulls each pointer so that a second call does not
// free anything twice.
void DLFreeBandScratch(DLBlockState* state) {
    std::free(state->fftChunkSpectrum);
    std::free(state->fftChunkSamples);
    std::free(state->fftFilterSpectrum);
    DLFreeFftPlan(state->splitForward);
    for (DLFftPlan*& inverse : state->splitInverse) {
        DLFreeFftPlan(inverse);
        inverse = nullptr;
    }
    state->fftChunkSpectrum = nullptr;
    state->fftChunkSamples = nullptr;
    state->fftFilterSpectrum = nullptr;
    state->splitForward = nullptr;
}
