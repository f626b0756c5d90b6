// Sinusoid synthesis and partial subtraction (see sinusoid_synthesis.h): cross-faded table sinusoids
// added into a worker's signals, band-response correction from the filter bank's kernel spectra, and
// the phase blend, distance and pan-gain helpers. Changes only the signals it is given.
#include "engine/analysis/sinusoid_synthesis.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/analysis_internal.h"
#include "document/analysis/analysis_parameters.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/fir_band_filters.h"

namespace {

// Compressed amplitudes below this are too weak to be worth subtracting.
constexpr float kSmallestSubtractedAmplitude = 62.0f;

// The band kernel's gain at f Hz, read between the bins of its 512-point spectrum.
float BandResponse(const DLBandFilter& band, float f, float rate) {
    const float q = std::clamp(f * 512.0f / rate, 1.0f, 255.0f);
    const int32_t i = static_cast<int32_t>(std::floor(q + 0.5001f));
    const float t = q - static_cast<float>(i);
    auto magnitude = [&band](int32_t b) {
        return static_cast<float>(std::hypot(band.spectrum[2 * b], band.spectrum[2 * b + 1]));
    };
    if (t >= 0.0f) return (1.0f - t) * magnitude(i) + (i == 255 ? 0.0f : t * magnitude(i + 1));
    return (1.0f + t) * magnitude(i) - (i < 2 ? 0.0f : t * magnitude(i - 1));
}

// The table index of an accumulator shifted up by 17 is its top 15 bits.
constexpr uint32_t kIndexShift = 64 - 15;

#if defined(__SSE2__)
// The fade gains' numerators of four samples at a time, g0 + t gStep for t = 0, 1, 2, ...: stepped on
// by 4 gStep a group (whole numbers, so each lane holds the very value the sample's own sum gives)
// instead of gathered anew.
class FadeNumerators {
public:
    FadeNumerators(int32_t g0, int32_t gStep)
        : next_(_mm_setr_epi32(g0, g0 + gStep, g0 + 2 * gStep, g0 + 3 * gStep)), step_(_mm_set1_epi32(4 * gStep)) {}

    // The next group's numerators as floats.
    __m128 Next() {
        const __m128 now = _mm_cvtepi32_ps(next_);
        next_ = _mm_add_epi32(next_, step_);
        return now;
    }

private:
    __m128i next_;
    __m128i step_;
};

// The four-sample groups of AddSineRun, the table read one entry at a time. Returns the samples done.
int32_t AddSineQuads(float* out, int32_t count, uint64_t acc, uint64_t step, float amp, int32_t g0, int32_t gStep,
                     float gDen) {
    const float* const sine = DLSineTable;
    uint64_t high = acc << 17;
    const uint64_t highStep = step << 17;
    const __m128 amps = _mm_set1_ps(amp);
    const __m128 denominators = _mm_set1_ps(gDen);
    FadeNumerators numerators(g0, gStep);
    int32_t t = 0;
    for (; t + 4 <= count; t += 4) {
        const uint64_t high0 = high + highStep;
        const uint64_t high1 = high0 + highStep;
        const uint64_t high2 = high1 + highStep;
        high = high2 + highStep;
        const __m128 sv = _mm_setr_ps(sine[high0 >> kIndexShift], sine[high1 >> kIndexShift],
                                      sine[high2 >> kIndexShift], sine[high >> kIndexShift]);
        __m128 added = _mm_mul_ps(amps, sv);
        if (gDen != 0.0f) added = _mm_mul_ps(added, _mm_div_ps(numerators.Next(), denominators));
        _mm_storeu_ps(out + t, _mm_add_ps(_mm_loadu_ps(out + t), added));
    }
    return t;
}
#endif

// Adds amp x sin x gain to out[0, count): the accumulator steps on before each sample, and the t-th
// sample's gain is (g0 + t gStep) / gDen, or 1 when gDen is 0. Four samples at a time go through vector
// registers, each lane rounding as a sample alone would.
void AddSineRun(float* out, int32_t count, uint64_t* acc, uint64_t step, float amp, int32_t g0, int32_t gStep,
                float gDen) {
    int32_t t = 0;
#if defined(__SSE2__)
    if (count >= 4) t = AddSineQuads(out, count, *acc, step, amp, g0, gStep, gDen);
#endif
    *acc += static_cast<uint64_t>(t) * step;
    for (; t < count; ++t) {
        *acc += step;
        const float gain = gDen != 0.0f ? static_cast<float>(g0 + t * gStep) / gDen : 1.0f;
        out[t] += amp * AccumulatorSine(*acc) * gain;
    }
}

#if defined(__SSE2__)
// AddSineQuads into two outputs at once (each with its own accumulator and amplitude, the same step
// and gains): each lane of each output rounds as it does there. Returns the samples done.
int32_t AddSineQuadsTwo(float* out0, float* out1, int32_t count, uint64_t acc0, uint64_t acc1, uint64_t step,
                        float amp0, float amp1, int32_t g0, int32_t gStep, float gDen) {
    const float* const sine = DLSineTable;
    uint64_t high0 = acc0 << 17;
    uint64_t high1 = acc1 << 17;
    const uint64_t highStep = step << 17;
    const __m128 amps0 = _mm_set1_ps(amp0);
    const __m128 amps1 = _mm_set1_ps(amp1);
    const __m128 denominators = _mm_set1_ps(gDen);
    FadeNumerators numerators(g0, gStep);
    int32_t t = 0;
    for (; t + 4 <= count; t += 4) {
        const uint64_t a0 = high0 + highStep;
        const uint64_t a1 = a0 + highStep;
        const uint64_t a2 = a1 + highStep;
        high0 = a2 + highStep;
        const uint64_t b0 = high1 + highStep;
        const uint64_t b1 = b0 + highStep;
        const uint64_t b2 = b1 + highStep;
        high1 = b2 + highStep;
        const __m128 sv0 = _mm_setr_ps(sine[a0 >> kIndexShift], sine[a1 >> kIndexShift], sine[a2 >> kIndexShift],
                                       sine[high0 >> kIndexShift]);
        const __m128 sv1 = _mm_setr_ps(sine[b0 >> kIndexShift], sine[b1 >> kIndexShift], sine[b2 >> kIndexShift],
                                       sine[high1 >> kIndexShift]);
        __m128 added0 = _mm_mul_ps(amps0, sv0);
        __m128 added1 = _mm_mul_ps(amps1, sv1);
        if (gDen != 0.0f) {
            const __m128 gains = _mm_div_ps(numerators.Next(), denominators);
            added0 = _mm_mul_ps(added0, gains);
            added1 = _mm_mul_ps(added1, gains);
        }
        _mm_storeu_ps(out0 + t, _mm_add_ps(_mm_loadu_ps(out0 + t), added0));
        _mm_storeu_ps(out1 + t, _mm_add_ps(_mm_loadu_ps(out1 + t), added1));
    }
    return t;
}
#endif

// AddSineRun into two outputs at once, each with its own accumulator and amplitude, the same step and
// gains; every sample as AddSineRun gives it.
void AddSineRunTwo(float* out0, float* out1, int32_t count, uint64_t* acc0, uint64_t* acc1, uint64_t step,
                   float amp0, float amp1, int32_t g0, int32_t gStep, float gDen) {
    int32_t t = 0;
#if defined(__SSE2__)
    if (count >= 4) t = AddSineQuadsTwo(out0, out1, count, *acc0, *acc1, step, amp0, amp1, g0, gStep, gDen);
#endif
    *acc0 += static_cast<uint64_t>(t) * step;
    *acc1 += static_cast<uint64_t>(t) * step;
    for (; t < count; ++t) {
        *acc0 += step;
        *acc1 += step;
        const float gain = gDen != 0.0f ? static_cast<float>(g0 + t * gStep) / gDen : 1.0f;
        out0[t] += amp0 * AccumulatorSine(*acc0) * gain;
        out1[t] += amp1 * AccumulatorSine(*acc1) * gain;
    }
}

// mix[n] = (left[n] + right[n]) / 2 over [from, to), four samples at a time where vector registers
// allow (each lane rounds as the sample alone would).
void RebuildMix(float* mix, const float* left, const float* right, int32_t from, int32_t to) {
    int32_t n = from;
#if defined(__SSE2__)
    const __m128 halves = _mm_set1_ps(0.5f);
    for (; n + 4 <= to; n += 4) {
        const __m128 sum = _mm_add_ps(_mm_loadu_ps(left + n), _mm_loadu_ps(right + n));
        _mm_storeu_ps(mix + n, _mm_mul_ps(sum, halves));
    }
#endif
    for (; n < to; ++n) mix[n] = (left[n] + right[n]) * 0.5f;
}

}  // namespace

void DLAddSinusoid(float* buf, int32_t pos, int32_t bufLen, int32_t len, int32_t rate, uint64_t spare, float amp,
                   float f, float phase) {
    (void)spare;
    if (buf == nullptr || rate == 0) return;
    const int32_t end = pos + len;
    const int32_t half = len / 2;
    const int32_t left = std::min(half, pos);
    const int32_t right = std::min(half, bufLen - end);
    const float w = static_cast<float>(WrapPhase(f * kTwoPi / rate));
    const double first = WrapPhase(phase - left * static_cast<double>(w));
    uint64_t acc = PhaseToAccumulator(first);
    const uint64_t step = PhaseToAccumulator(w);
    int32_t n = pos - left + 1;
    if (n >= 0 && left >= 0 && right >= 0 && end + right <= bufLen) {
        // Every sample lies inside the buffer: the fade-in, the steady part and the fade-out as runs.
        if (left > 0) {
            const int32_t count = 2 * left - 1;
            AddSineRun(buf + n, count, &acc, step, amp, 1, 1, static_cast<float>(2 * left));
            n += count;
        }
        const int32_t steady = end - right - n;
        if (steady > 0) {
            AddSineRun(buf + n, steady, &acc, step, amp, 0, 0, 0.0f);
            n += steady;
        }
        const int32_t fading = end + right - n;
        if (fading > 0) AddSineRun(buf + n, fading, &acc, step, amp, fading, -1, static_cast<float>(2 * right));
        return;
    }
    auto add = [&](int32_t at, float gain) {
        acc += step;
        if (at < 0 || at >= bufLen) return;  // only ever inside the buffer
        buf[at] += amp * AccumulatorSine(acc) * gain;
    };
    if (left > 0) {
        for (int32_t j = 0; j <= 2 * left - 2; ++j, ++n) {
            add(n, static_cast<float>(j + 1) / static_cast<float>(2 * left));
        }
    }
    for (; n <= end - right - 1; ++n) add(n, 1.0f);
    for (; n <= end + right - 1; ++n) add(n, static_cast<float>(end + right - n) / static_cast<float>(2 * right));
}

namespace {

// DLAddSinusoid of one frequency into two buffers of the same length (each with its own amplitude and
// phase) at once: every sample as DLAddSinusoid gives it.
void AddSinusoidTwo(float* buf0, float* buf1, int32_t pos, int32_t bufLen, int32_t len, int32_t rate, uint64_t spare,
                    const float amp[2], float f, const float phase[2]) {
    const int32_t end = pos + len;
    const int32_t half = len / 2;
    const int32_t left = std::min(half, pos);
    const int32_t right = std::min(half, bufLen - end);
    const int32_t n0 = pos - left + 1;
    if (buf0 == nullptr || buf1 == nullptr || rate == 0 || !(n0 >= 0 && left >= 0 && right >= 0 && end + right <= bufLen)) {
        DLAddSinusoid(buf0, pos, bufLen, len, rate, spare, amp[0], f, phase[0]);
        DLAddSinusoid(buf1, pos, bufLen, len, rate, spare, amp[1], f, phase[1]);
        return;
    }
    const float w = static_cast<float>(WrapPhase(f * kTwoPi / rate));
    uint64_t acc0 = PhaseToAccumulator(WrapPhase(phase[0] - left * static_cast<double>(w)));
    uint64_t acc1 = PhaseToAccumulator(WrapPhase(phase[1] - left * static_cast<double>(w)));
    const uint64_t step = PhaseToAccumulator(w);
    int32_t n = n0;
    if (left > 0) {
        const int32_t count = 2 * left - 1;
        AddSineRunTwo(buf0 + n, buf1 + n, count, &acc0, &acc1, step, amp[0], amp[1], 1, 1, static_cast<float>(2 * left));
        n += count;
    }
    const int32_t steady = end - right - n;
    if (steady > 0) {
        AddSineRunTwo(buf0 + n, buf1 + n, steady, &acc0, &acc1, step, amp[0], amp[1], 0, 0, 0.0f);
        n += steady;
    }
    const int32_t fading = end + right - n;
    if (fading > 0) {
        AddSineRunTwo(buf0 + n, buf1 + n, fading, &acc0, &acc1, step, amp[0], amp[1], fading, -1,
                      static_cast<float>(2 * right));
    }
}

}  // namespace

void DLSubtractPartial(const DLRunSettings& run, DLBandSignalGroup* groups, const DLPartialTrack* track,
                       uint32_t frame, uint32_t entry, uint32_t lastPass, uint32_t includePass0, uint32_t fullRate,
                       uint32_t spare, uint32_t flags) {
    const DLTrack* record = DLTrackRecord(-1);
    if (groups == nullptr || track == nullptr || track->points == nullptr || record == nullptr || entry >= 3) return;
    const int64_t index = static_cast<int64_t>(frame) - track->startFrame;
    if (index < 0 || index >= track->pointCount) return;
    const DLPartialLayer& layer = track->points[index].layers[entry];
    const DLPartialLayer& previous = track->points[index > 0 ? index - 1 : index].layers[entry];
    const float f = layer.frequency[0];
    const float fp = previous.frequency[0];
    const float trackRate = static_cast<float>(record->sourceFormat.sampleRate);
    const uint32_t groupCount = run.channelGroups >= 3 ? 3 : 1;

    // Each channel's expanded amplitude, the same for every band and pass (0: not subtracted).
    float expanded[3] = {0.0f, 0.0f, 0.0f};
    for (uint32_t c = groupCount >= 3 ? 1 : 0; c < groupCount; ++c) {
        const uint32_t column = c == 0 ? 0 : c - 1;
        const float a = layer.amplitude[column];
        if (a < kSmallestSubtractedAmplitude || f == 0.0f) continue;
        float amplitude = DLExpandAmplitude(a);
        if ((flags & 0xFF) != 0) amplitude = std::trunc(amplitude + 0.5f);
        expanded[c] = amplitude;
    }

    const uint32_t firstK = fullRate != 0 ? 0 : 1;
    const uint32_t lastK = fullRate != 0 ? 0 : DLBandCount;
    if (fullRate == 0 && DLBandCount == 0) return;
    for (uint32_t k = firstK; k <= lastK; ++k) {
        for (uint32_t pass = includePass0 != 0 ? 0 : 1; pass <= lastPass; ++pass) {
            uint32_t slot = 0;
            uint32_t frameSize = record->frameSize;
            float rate = trackRate;
            const DLBandFilter* band = nullptr;
            if (fullRate != 0) {
                slot = 0;
            } else if (pass == 0) {
                if (k != 1) continue;
                slot = kInputCopySlot;
                rate = DLBandFilters[0].rate;
                frameSize = DLBandFilters[0].frameSize;
            } else {
                band = &DLBandFilters[k - 1];
                // A partial that leaves the band between the two frames would be cut in half there.
                if (std::max(f, fp) > band->passHigh) break;
                if (std::min(f, fp) < band->passLow) continue;
                slot = k;
                rate = band->bandRate;
                frameSize = band->bandFrameSize;
            }
            const int32_t pos = static_cast<int32_t>(frameSize * frame);
            const int32_t len = static_cast<int32_t>(frameSize);
            const int32_t bufferLength = static_cast<int32_t>((run.blockFrames + 2 * run.overlapFrames) * frameSize);

            // The band's gain at f, worked out for the first channel that needs it.
            float response = -1.0f;
            uint32_t channels[2];
            float amplitudes[2];
            float phases[2];
            uint32_t count = 0;
            for (uint32_t c = groupCount >= 3 ? 1 : 0; c < groupCount; ++c) {
                const uint32_t column = c == 0 ? 0 : c - 1;
                const float a = layer.amplitude[column];
                if (a < kSmallestSubtractedAmplitude || f == 0.0f) continue;
                float amplitude = expanded[c];
                if (band != nullptr && band->spectrum != nullptr) {
                    if (response < 0.0f) response = BandResponse(*band, f, trackRate);
                    amplitude *= response;
                }
                if (amplitude < 1.0f) continue;
                channels[count] = c;
                amplitudes[count] = -amplitude;
                phases[count] = layer.phase[column];
                ++count;
            }
            // Both channels at once where both are subtracted (the same frequency and window).
            if (count == 2) {
                AddSinusoidTwo(groups[channels[0]].slots[slot], groups[channels[1]].slots[slot], pos, bufferLength, len,
                               static_cast<int32_t>(rate), spare, amplitudes, f, phases);
            } else if (count == 1) {
                DLAddSinusoid(groups[channels[0]].slots[slot], pos, bufferLength, len, static_cast<int32_t>(rate), spare,
                              amplitudes[0], f, phases[0]);
            }
            if (groupCount == 3 && (flags & 0xFF00) != 0) {
                const int32_t from = pos - std::min(len / 2, pos);
                const int32_t to = std::min(pos + len + std::min(len / 2, bufferLength - pos - len), bufferLength);
                float* mix = groups[0].slots[slot];
                const float* leftSignal = groups[1].slots[slot];
                const float* rightSignal = groups[2].slots[slot];
                if (mix == nullptr || leftSignal == nullptr || rightSignal == nullptr) continue;
                RebuildMix(mix, leftSignal, rightSignal, std::max(from, 0), to);
            }
        }
    }
}

float DLPhaseDistance(float a, float b) {
    const float d = static_cast<float>(WrapPhase(a)) - static_cast<float>(WrapPhase(b));
    constexpr float kPi = 3.14159265f;
    constexpr float kTurn = 6.28318531f;
    if (d > kPi) return std::fabs(d - kTurn);
    if (d < -kPi) return std::fabs(d + kTurn);
    return std::fabs(d);
}

void DLChannelPanGain(uint32_t mode, int32_t pan, float amp, float out[2]) {
    const float p = 2.0f * static_cast<float>(pan + 32767) / 65534.0f;
    if (mode != 1 && mode != 2) {
        out[0] = amp;
        out[1] = p;
        return;
    }
    const float gain = mode == 1 ? 2.0f - p : p;
    out[0] = gain * amp;
    out[1] = gain;
}
