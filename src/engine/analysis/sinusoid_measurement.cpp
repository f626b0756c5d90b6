// Sinusoid measurement on the band signals (see sinusoid_measurement.h): cached plain and windowed
// energies, table-sinusoid correlation through the 32.32 phase accumulator, phase and amplitude
// estimates and DLMeasurePartial. Works on one worker's block state; shared tables are read-only.
#include "engine/analysis/sinusoid_measurement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/analysis/analysis_internal.h"
#include "engine/analysis/block_state.h"
#include "engine/analysis/correlation_kernels.h"
#include "engine/analysis/fir_band_filters.h"
#include "engine/analysis/kept_window_weights.h"
#include "engine/analysis/measurement_windows.h"

namespace {

// 0.5 (the mean of sin^2) as the engine has always written it; keeps residual energies repeatable.
constexpr double kMeanSineSquare = 0.5000000000190247;
// The three trial amplitudes of the amplitude fit, a quarter of full scale apart.
constexpr double kTrialAmplitude = 8191.75;
// kTrialAmplitude^2 x kMeanSineSquare.
constexpr double kTrialEnergyPerSample = 33552384.03252665;
constexpr double kThreeHalvesPi = 4.71238898038469;

uint32_t SlotDecimation(uint32_t slot) {
    if (slot >= 1 && slot <= DLBandCount && slot < kInputCopySlot) return DLBandFilters[slot - 1].decimation;
    return 1;
}

uint32_t SlotFrameSize(uint32_t slot) {
    if (slot >= 1 && slot <= DLBandCount && slot < kInputCopySlot) return DLBandFilters[slot - 1].bandFrameSize;
    const DLTrack* track = DLTrackRecord(-1);
    return track == nullptr ? 0 : track->frameSize;
}

uint32_t SlotLength(uint32_t slot) {
    if (slot >= 1 && slot <= DLBandCount && slot < kInputCopySlot) return DLBandFilters[slot - 1].bandBufferLength;
    return DLBlockBufferSamples;
}

// The per-frame phase increments (radians per sample) of a window: frame j's increment is its
// frequency change times its length, the first frame cut short at the window's start. Worked out as a
// correlation reaches each frame boundary, since most windows end long before the last change.
struct FrameIncrements {
    const double* changes = nullptr;
    float firstLength = 0.0f;
    float length = 0.0f;
    // Whether any change is non-zero (a chirped window).
    bool chirped = false;

    // frameSize: the track's frame step (0 without a track).
    FrameIncrements(const double* frameChanges, uint32_t start, uint32_t frameSize) : changes(frameChanges) {
        const uint32_t offset = frameSize == 0 ? 0 : start % frameSize;
        firstLength = static_cast<float>(frameSize - offset);
        length = static_cast<float>(frameSize);
        // A change is non-zero when any bit but the sign is set (a NaN counts too). The bits of eight
        // changes at a time are gathered without a branch, and the test stops at the first group with
        // one: a chirped window's changes begin in its first frames.
        static_assert(kPartialChangeFrames % 8 == 0);
        const auto bitsOf = [this](uint32_t j) {
            uint64_t word = 0;
            std::memcpy(&word, &changes[j], sizeof(word));
            return word;
        };
        for (uint32_t j = 0; j < kPartialChangeFrames && !chirped; j += 8) {
            const uint64_t bits = (bitsOf(j) | bitsOf(j + 1)) | (bitsOf(j + 2) | bitsOf(j + 3)) |
                                  (bitsOf(j + 4) | bitsOf(j + 5)) | (bitsOf(j + 6) | bitsOf(j + 7));
            chirped = (bits << 1) != 0;
        }
    }

    float operator[](uint32_t j) const { return static_cast<float>(changes[j]) * (j == 0 ? firstLength : length); }
};

using CorrelationSums = DLCorrelationSums;

// The track's frame step, 0 without a track.
uint32_t TrackFrameSize() {
    const DLTrack* track = DLTrackRecord(-1);
    return track == nullptr ? 0 : track->frameSize;
}

// Adds x sin and (withCosine) x cos of the table sinusoid over signal[a, b): acc is the accumulator at
// sample a and advances by step a sample. Returns the accumulator at sample b.
template <bool withCosine>
uint64_t CorrelateRun(const float* signal, uint32_t a, uint32_t b, uint64_t acc, uint64_t step, CorrelationSums* sums) {
    uint32_t i = a;
    const uint32_t quads = b > a ? (b - a) / 4 : 0;
    if (quads != 0) {
        const DLCorrelationKernels& kernels = DLCorrelationKernelsInUse();
        (withCosine ? kernels.sineCosine : kernels.sine)(signal + i, quads, acc, step, sums);
        i += 4 * quads;
        acc += static_cast<uint64_t>(quads) * 4 * step;
    }
    const float* const sine = DLSineTable;
    const float* const cosine = DLSineTable + kSineTableSize / 4;
    for (uint32_t k = 0; i < b; ++i, ++k) {
        const double x = signal[i];
        const uint32_t index = static_cast<uint32_t>(acc >> 32) & (kSineTableSize - 1);
        sums->sine[k] += x * sine[index];
        if constexpr (withCosine) sums->cosine[k] += x * cosine[index];
        acc += step;
    }
    return acc;
}

// Two correlations over the same samples [a, b) of two signals, as CorrelateRun on each, each with its
// own accumulator and step (both advanced to sample b). Two phase passes that read the table at the same
// accumulators load each table pair once for both.
template <bool withCosine>
void CorrelateRunTwo(const float* x0, const float* x1, uint32_t a, uint32_t b, uint64_t* acc0, uint64_t* acc1,
                     uint64_t step0, uint64_t step1, CorrelationSums* sums0, CorrelationSums* sums1) {
    const uint32_t quads = b > a ? (b - a) / 4 : 0;
    if (quads != 0) {
        const DLCorrelationKernels& kernels = DLCorrelationKernelsInUse();
        if (withCosine && *acc0 == *acc1 && step0 == step1) {
            kernels.sineCosineShared(x0 + a, x1 + a, quads, *acc0, step0, sums0, sums1);
        } else {
            (withCosine ? kernels.sineCosineTwo : kernels.sineTwo)(x0 + a, x1 + a, quads, *acc0, *acc1, step0, step1,
                                                                  sums0, sums1);
        }
    }
    const uint32_t tail = a + 4 * quads;
    *acc0 = CorrelateRun<withCosine>(x0, tail, b, *acc0 + static_cast<uint64_t>(quads) * 4 * step0, step0, sums0);
    *acc1 = CorrelateRun<withCosine>(x1, tail, b, *acc1 + static_cast<uint64_t>(quads) * 4 * step1, step1, sums1);
}

// The running sums of Correlate, the cosine ones only withCosine.
template <bool withCosine>
void CorrelateSums(const DLMeasureDesc& d, double w, double phase, const FrameIncrements& increments,
                   CorrelationSums* sums) {
    if (increments.chirped) {
        uint64_t step = PhaseToAccumulator(w);
        // The accumulator of the sample before each run: a run's first sample is one step on.
        uint64_t acc = PhaseToAccumulator(phase + kPhaseLift) - step;
        uint32_t j = 0;
        uint32_t i = d.start;
        while (i < d.end) {
            if (i != d.start && d.frameSize != 0 && i % d.frameSize == 0 && j < kPartialChangeFrames) {
                w += increments[j++];
                step = PhaseToAccumulator(w);
            }
            // The run ends at the next frame boundary while the frequency still changes there.
            uint32_t runEnd = d.end;
            if (d.frameSize != 0 && j < kPartialChangeFrames) {
                runEnd = std::min(d.end, (i / d.frameSize + 1) * d.frameSize);
            }
            acc = CorrelateRun<withCosine>(d.signal, i, runEnd, acc + step, step, sums) - step;
            i = runEnd;
        }
    } else {
        CorrelateRun<withCosine>(d.signal, d.start, d.end, PhaseToAccumulator(phase), PhaseToAccumulator(w), sums);
    }
}

// CorrelateSums for two sinusoids (w0 from phase0 with increments0, w1 from phase1 with increments1)
// against two signals over d's samples (x1 read like d.signal). Both windows must be chirped or both not.
template <bool withCosine>
void CorrelateSumsTwo(const DLMeasureDesc& d, const float* x1, double w0, double w1, double phase0, double phase1,
                      const FrameIncrements& increments0, const FrameIncrements& increments1,
                      CorrelationSums* sums0, CorrelationSums* sums1) {
    if (increments0.chirped) {
        uint64_t step0 = PhaseToAccumulator(w0);
        uint64_t step1 = PhaseToAccumulator(w1);
        uint64_t acc0 = PhaseToAccumulator(phase0 + kPhaseLift) - step0;
        uint64_t acc1 = PhaseToAccumulator(phase1 + kPhaseLift) - step1;
        uint32_t j = 0;
        uint32_t i = d.start;
        while (i < d.end) {
            if (i != d.start && d.frameSize != 0 && i % d.frameSize == 0 && j < kPartialChangeFrames) {
                w0 += increments0[j];
                w1 += increments1[j++];
                step0 = PhaseToAccumulator(w0);
                step1 = PhaseToAccumulator(w1);
            }
            uint32_t runEnd = d.end;
            if (d.frameSize != 0 && j < kPartialChangeFrames) {
                runEnd = std::min(d.end, (i / d.frameSize + 1) * d.frameSize);
            }
            acc0 += step0;
            acc1 += step1;
            CorrelateRunTwo<withCosine>(d.signal, x1, i, runEnd, &acc0, &acc1, step0, step1, sums0, sums1);
            acc0 -= step0;
            acc1 -= step1;
            i = runEnd;
        }
    } else {
        uint64_t acc0 = PhaseToAccumulator(phase0);
        uint64_t acc1 = PhaseToAccumulator(phase1);
        CorrelateRunTwo<withCosine>(d.signal, x1, d.start, d.end, &acc0, &acc1, PhaseToAccumulator(w0),
                                    PhaseToAccumulator(w1), sums0, sums1);
    }
}

// The phase pass of a pair (both signals against one unchirped sinusoid from phase 0) from a stored
// run, in CorrelateSumsTwo's order: groups of four by the stored kernel, the samples left over one by
// one into sums 0, 1, 2. False, nothing added, when the run does not cover the pass.
bool CorrelateStoredPair(const DLMeasureDesc& d, const float* x1, double w0, double w1,
                         const FrameIncrements& increments0, const FrameIncrements& increments1,
                         const DLStoredPhasePass* stored, CorrelationSums* sums0, CorrelationSums* sums1) {
    if (stored == nullptr || increments0.chirped || increments1.chirped) return false;
    const uint64_t step = PhaseToAccumulator(w0);
    if (step != stored->step || PhaseToAccumulator(w1) != step) return false;
    const uint32_t samples = d.end > d.start ? d.end - d.start : 0;
    if (samples > stored->samples) return false;
    const uint32_t quads = samples / 4;
    const float* const x0 = d.signal;
    if (quads != 0) {
        DLCorrelationKernelsInUse().sineCosineStored(x0 + d.start, x1 + d.start, quads, stored->values, sums0, sums1);
    }
    const float* const values = stored->values + static_cast<size_t>(quads) * 8;
    // The last samples past the whole quads, one channel after the other.
    auto addTail = [&](const float* x, CorrelationSums* sums) {
        for (uint32_t k = 0; 4 * quads + k < samples; ++k) {
            const double sine = values[k];
            const double cosine = values[4 + k];
            const uint32_t i = d.start + 4 * quads + k;
            sums->sine[k] += static_cast<double>(x[i]) * sine;
            sums->cosine[k] += static_cast<double>(x[i]) * cosine;
        }
    };
    addTail(x0, sums0);
    addTail(x1, sums1);
    return true;
}

double SineTotal(const CorrelationSums& sums) {
    return (sums.sine[0] + sums.sine[1]) + (sums.sine[2] + sums.sine[3]);
}

double CosineTotal(const CorrelationSums& sums) {
    return (sums.cosine[0] + sums.cosine[1]) + (sums.cosine[2] + sums.cosine[3]);
}

// Sums x sin and (when cosineSum is given) x cos of the table sinusoid starting at `phase` with w
// radians per sample over the descriptor's samples; a chirped window changes w by the next increment at
// every frame boundary.
void Correlate(const DLMeasureDesc& d, double w, double phase, const FrameIncrements& increments,
               double* sineSum, double* cosineSum) {
    CorrelationSums sums;
    if (cosineSum != nullptr) {
        CorrelateSums<true>(d, w, phase, increments, &sums);
        *cosineSum = CosineTotal(sums);
    } else {
        CorrelateSums<false>(d, w, phase, increments, &sums);
    }
    *sineSum = SineTotal(sums);
}

// Whether two descriptors read the same samples of their signals.
bool SameSamples(const DLMeasureDesc& a, const DLMeasureDesc& b) {
    return a.start == b.start && a.end == b.end && a.frameSize == b.frameSize && a.rate == b.rate;
}

// Whether two descriptors read the very same samples (the same signal too).
bool SameReading(const DLMeasureDesc& a, const DLMeasureDesc& b) {
    return a.signal == b.signal && a.decimation == b.decimation && SameSamples(a, b);
}

// The residual energies of DLQuadratureResiduals from the correlation's sums.
void ResidualsFromSums(const DLMeasureDesc& d, uint32_t windowed, double sSin, double sCos, double out[4]) {
    const double e0 = d.energy + (d.end - d.start) * kMeanSineSquare * (windowed != 0 ? d.weight : 1.0);
    out[0] = static_cast<float>(e0 - 2.0 * sSin);
    out[1] = static_cast<float>(e0 - 2.0 * sCos);
    out[2] = static_cast<float>(e0 + 2.0 * sSin);
    out[3] = static_cast<float>(e0 + 2.0 * sCos);
}

// The phase at the window's first sample from the four residual energies.
float PhaseFromResiduals(const double out[4]) {
    const double a = out[0];
    const double b = out[1];
    const double c = out[2];
    const double d = out[3];
    const double m1 = (a + c) / 2.0;
    const double m2 = (b + d) / 2.0;
    const double y = ((a - m1) + (a - m2) - (c - m1) - (c - m2)) * 0.25;
    const double x = ((b - m1) + (b - m2) - (d - m1) - (d - m2)) * 0.25;
    return static_cast<float>(WrapPhase(kThreeHalvesPi - std::atan2(y, x)));
}

// Whether DLEstimateAmplitude correlates d (otherwise it returns 0).
bool AmplitudeMeasurable(const DLMeasureDesc& d) {
    return !(d.energy == 0.0 || d.signal == nullptr || d.rate <= 0.0f);
}

// The amplitude fit of DLEstimateAmplitude from the sine sum at the partial's phase.
double AmplitudeFromSineSum(const DLMeasureDesc& d, uint32_t windowed, double sSin, double coef[3]) {
    const float p = static_cast<float>(-sSin * 16383.5);
    const double q = (d.end - d.start) * kTrialEnergyPerSample * (windowed != 0 ? d.weight : 1.0);
    double x[3];
    double y[3];
    for (uint32_t a = 1; a <= 3; ++a) {
        x[a - 1] = kTrialAmplitude * a;
        y[a - 1] = static_cast<double>(static_cast<float>(d.energy + a * a * q + a * static_cast<double>(p))) *
                   d.decimation;
    }
    DLFitParabola(x, y, coef);
    return d.energy * d.decimation;
}

// The full-rate samples by which the first sample a measurement of d reads lies before the window's
// first sample: a decimated band's window starts at the band sample at or before it.
uint32_t PhaseLag(const DLMeasureDesc& d, uint32_t start) {
    const uint32_t first = d.start * d.decimation;
    return d.decimation > 1 && first <= start && start - first < d.decimation ? start - first : 0;
}

// Carries r's phase at the first sample of its window [start, end) on to the first sample of `frame`
// (f: r's frequency at the window's first sample). Inline: nearly every measurement runs it.
[[gnu::always_inline]] inline void CarryPhase(const DLTrack& track, DLPartialRecord* r, uint32_t frame,
                                              uint32_t start, uint32_t end, float f) {
    const uint32_t frameSize = track.frameSize;
    const double rate = track.sourceFormat.sampleRate;
    const double* changes = r->frequencyChanges;
    const uint32_t offset = start % frameSize;
    uint32_t firstFrame = 0;
    uint32_t endFrame = 0;
    DLSampleRangeToFrames(static_cast<int32_t>(start), end, &firstFrame, &endFrame);
    if (firstFrame < frame) {
        float w = static_cast<float>(f * kTwoPi / rate);
        double phase = r->phase;
        for (uint32_t j = 0; j < frame - firstFrame; ++j) {
            const uint32_t length = j == 0 ? frameSize - offset : frameSize;
            phase = WrapPhase(static_cast<double>(w) * length + phase);
            const double change = j < kPartialChangeFrames ? changes[j] : 0.0;
            w = static_cast<float>(change * length + w);
        }
        r->phase = static_cast<float>(phase);
    }
}

// The end of DLMeasurePartial once the phase measured `lag` full-rate samples before the window's first
// sample is in r and `energy` and coef come from DLEstimateAmplitude: amplitude, score and the phase
// at the window's first sample, carried on to the frame unless phaseAt keeps it there.
double FinishPartial(const DLTrack& track, DLPartialRecord* r, uint32_t frame, uint32_t start, uint32_t end,
                     uint32_t lag, double energy, const double coef[3], DLPhaseAt phaseAt) {
    const double rate = track.sourceFormat.sampleRate;
    const float f = r->frequency;
    float amplitude = 0.0f;
    double score = 0.0;
    if (energy != 0.0) {
        double minimum = 0.0;
        amplitude = DLParabolaVertex(coef, &minimum);
        score = energy - minimum;
    }
    if (score <= 0.0) amplitude = 0.0f;
    r->amplitude = amplitude;
    r->score = score;

    // The phase at the window's first sample, then (unless phaseAt keeps it there) carried on to the first
    // sample of the frame.
    if (lag != 0) r->phase = static_cast<float>(WrapPhase(static_cast<double>(static_cast<float>(f * kTwoPi / rate)) * lag + r->phase));
    if (phaseAt == DLPhaseAt::kFrame) CarryPhase(track, r, frame, start, end, f);
    return score > 0.0 ? 1.0 : 0.0;
}

// Moves each record of a pair on to the frequency at the window's start (its frequency change over the
// window's offset into its frame) into f, first keeping the window it is measured on when saveWindow.
void FrequenciesAtWindowStart(DLPartialRecord* const records[2], uint32_t start, const DLTrack& track,
                              bool saveWindow, float f[2]) {
    const double rate = track.sourceFormat.sampleRate;
    const uint32_t offset = start % track.frameSize;
    for (uint32_t k = 0; k < 2; ++k) {
        DLPartialRecord* r = records[k];
        if (saveWindow) {
            r->savedWindowStart = r->windowStart;
            r->savedWindowEnd = r->windowEnd;
        }
        r->frequency = static_cast<float>(r->frequency + r->frequencyChanges[0] * offset / (kTwoPi / rate));
        f[k] = r->frequency;
    }
}

// The rest of DLMeasurePartialPair once the records' frequencies f are set and the phase pass's
// descriptors made: the phases, then the amplitude pass on the descriptors amplitudeDescs makes, then
// each record finished.
template <typename AmplitudeDescs>
void MeasurePair(const DLTrack& track, DLPartialRecord* const records[2], uint32_t frame, uint32_t start, uint32_t end,
                 const DLMeasureDesc phaseDescs[2], const AmplitudeDescs& amplitudeDescs,
                 const FrameIncrements increments[2], uint32_t windowed, const float f[2],
                 const DLStoredPhasePass* stored, DLPhaseAt phaseAt) {
    const DLMeasureDesc* d = phaseDescs;
    double sSin[2] = {0.0, 0.0};
    double sCos[2] = {0.0, 0.0};
    const bool usable[2] = {d[0].signal != nullptr && d[0].rate > 0.0f, d[1].signal != nullptr && d[1].rate > 0.0f};
    if (usable[0] && usable[1] && SameSamples(d[0], d[1])) {
        CorrelationSums sums[2];
        const double w0 = WrapPhase(kTwoPi / d[0].rate * f[0]);
        const double w1 = WrapPhase(kTwoPi / d[1].rate * f[1]);
        if (!CorrelateStoredPair(d[0], d[1].signal, w0, w1, increments[0], increments[1], stored, &sums[0],
                                 &sums[1])) {
            CorrelateSumsTwo<true>(d[0], d[1].signal, w0, w1, 0.0, 0.0, increments[0], increments[1], &sums[0],
                                   &sums[1]);
        }
        for (uint32_t k = 0; k < 2; ++k) {
            sCos[k] = CosineTotal(sums[k]);
            sSin[k] = SineTotal(sums[k]);
        }
    } else {
        for (uint32_t k = 0; k < 2; ++k) {
            if (usable[k]) {
                Correlate(d[k], WrapPhase(kTwoPi / d[k].rate * f[k]), 0.0, increments[k], &sSin[k], &sCos[k]);
            }
        }
    }
    for (uint32_t k = 0; k < 2; ++k) {
        double out[4];
        ResidualsFromSums(d[k], windowed, sSin[k], sCos[k], out);
        records[k]->phase = PhaseFromResiduals(out);
    }

    // The amplitudes, each at its own phase.
    double coef[2][3];
    double energy[2] = {0.0, 0.0};
    DLMeasureDesc amplitude[2];
    amplitudeDescs(amplitude);
    d = amplitude;
    const bool measurable[2] = {AmplitudeMeasurable(d[0]), AmplitudeMeasurable(d[1])};
    if (SameReading(phaseDescs[0], d[0]) && SameReading(phaseDescs[1], d[1])) {
        // The sine sum at the found phase from the phase pass's sums by the angle sum rule (the sinusoid
        // is the phase pass's one turned by that phase): no second pass over the window.
        for (uint32_t k = 0; k < 2; ++k) {
            const double phase = records[k]->phase;
            sSin[k] = sSin[k] * std::cos(phase) + sCos[k] * std::sin(phase);
        }
    } else if (measurable[0] && measurable[1] && SameSamples(d[0], d[1])) {
        CorrelationSums sums[2];
        CorrelateSumsTwo<false>(d[0], d[1].signal, WrapPhase(kTwoPi / d[0].rate * f[0]),
                                WrapPhase(kTwoPi / d[1].rate * f[1]), records[0]->phase, records[1]->phase,
                                increments[0], increments[1], &sums[0], &sums[1]);
        for (uint32_t k = 0; k < 2; ++k) sSin[k] = SineTotal(sums[k]);
    } else {
        for (uint32_t k = 0; k < 2; ++k) {
            if (measurable[k]) {
                Correlate(d[k], WrapPhase(kTwoPi / d[k].rate * f[k]), records[k]->phase, increments[k], &sSin[k],
                          nullptr);
            }
        }
    }
    for (uint32_t k = 0; k < 2; ++k) {
        if (measurable[k]) energy[k] = AmplitudeFromSineSum(d[k], windowed, sSin[k], coef[k]);
        FinishPartial(track, records[k], frame, start, end, PhaseLag(phaseDescs[k], start), energy[k], coef[k],
                      phaseAt);
    }
}

// One stretch of a windowed-energy pass: samples [from, to) at table positions rising by step from
// position (the next one is position + step), each group's copy, product and sum taken as a lone
// measurement takes them. Clamped holds each position inside the table; a stretch whose positions are
// known to lie inside it leaves that out. With Keep, each sample's table value is written to
// kept[i - from]. Returns the last position.
template <uint32_t N, bool Clamped, bool Keep = false>
double WindowStretch(const float* const* x, float* const* copy, uint32_t from, uint32_t to, double position,
                     double step, double* weightSum, double* energy, float* kept = nullptr) {
    const float* table = DLAnalysisWindowTable;
    const int64_t tableEnd = static_cast<int64_t>(DLAnalysisWindowLength) - 1;
    double weights = *weightSum;
    double sums[N];
    for (uint32_t k = 0; k < N; ++k) sums[k] = energy[k];
    for (uint32_t i = from; i < to; ++i) {
        position += step;
        int64_t index = static_cast<int64_t>(position);
        if constexpr (Clamped) index = std::clamp<int64_t>(index, 0, tableEnd);
        if constexpr (Keep) kept[i - from] = table[index];
        const double w = table[index];
        weights += w;
        for (uint32_t k = 0; k < N; ++k) {
            const float v = x[k][i];
            copy[k][i] = static_cast<float>(w * v);
            sums[k] += static_cast<double>(v) * v * w;
        }
    }
    *weightSum = weights;
    for (uint32_t k = 0; k < N; ++k) energy[k] = sums[k];
    return position;
}

// The windowed energies of a slot in N channel groups (each with its signal and windowed copy) over
// the measurement range, in one pass over the window: each group's copy, weight sum and energy are
// worked out as a lone measurement works them out, the same operations on the same values in the same
// order, so the groups' sums run side by side instead of one after the other.
// A pass whose positions all lie inside the table keeps its weights (DLKeptWindowWeights: with keep among
// the asked passes' windows, else among the others'); a pass over a range of the shape of one kept,
// around any frame, reads them.
template <uint32_t N>
void WindowedEnergies(DLBlockState* state, const uint32_t* groups, uint32_t slot, uint32_t frame, bool keep) {
    const float* x[N];
    float* copy[N];
    double energy[N];
    for (uint32_t k = 0; k < N; ++k) {
        x[k] = state->bandSignals[groups[k]].slots[slot];
        copy[k] = state->windowedSignals[groups[k]].slots[slot];
        energy[k] = 0.0;
    }
    const uint32_t d = SlotDecimation(slot);
    // The range is held inside the slot's buffer, so a stray window never reads past it.
    const uint32_t length = SlotLength(slot);
    const uint32_t start = std::min(state->measureStart / d, length);
    const uint32_t end = std::min(std::max(state->measureEnd / d, start), length);
    const int64_t frameSize = SlotFrameSize(slot);
    const int64_t middle = frameSize * frame + frameSize / 2;
    const uint32_t n = end - start;
    double weightSum = 0.0;
    bool copies = true;
    for (uint32_t k = 0; k < N; ++k) copies = copies && copy[k] != nullptr;
    const uint32_t tableLength = DLAnalysisWindowLength;
    if (n != 0 && copies && DLAnalysisWindowTable != nullptr && tableLength >= 2) {
        const int64_t half = n / 2;
        const int64_t left = std::max<int64_t>(middle - start, half);
        const int64_t right = std::max<int64_t>(end - middle, half);
        const float halfTable = static_cast<float>(tableLength / 2 - 1);
        const float leftStep = halfTable / static_cast<float>(left);
        const float rightStep = halfTable / static_cast<float>(right);
        const double position = static_cast<double>(static_cast<float>(tableLength / 2) +
                                                    leftStep * static_cast<float>(start - middle - 1) + 0.5001f);
        // The left half's step runs up to the middle, the right half's from it; a range without the
        // middle keeps the left half's throughout.
        const uint32_t split = middle >= start && middle < end ? static_cast<uint32_t>(middle) : end;
        // The positions only rise, so when the first is not below the table and a bound of the last
        // (the sum's roundings are far under the margin) is under its end, none needs holding inside it.
        const double first = position + (split > start ? leftStep : rightStep);
        const double last = position + static_cast<double>(leftStep) * (split - start) +
                            static_cast<double>(rightStep) * (end - split);
        const bool inside = leftStep > 0.0f && rightStep > 0.0f && first >= 0.0 &&
                            last < static_cast<double>(tableLength) - 0.01;
        // A pass not asked to keep its weights reads a window the asked ones kept, else keeps its own
        // apart from theirs.
        DLKeptWindowWeights& asked = DLKeptWindowWeights::OfThread();
        DLKeptWindowWeights& kept = keep ? asked : DLKeptWindowWeights::OfThreadUnasked();
        const DLKeptWindowWeights::Window* window = inside ? asked.Find(n, middle - start) : nullptr;
        if (window == nullptr && inside && !keep) window = kept.Find(n, middle - start);
        if (window != nullptr) {
            DLKeptWeightsPass<N>(x, copy, start, end, window->values.data(), energy);
            weightSum = window->sum;
        } else if (inside) {
            DLKeptWindowWeights::Window& fresh = kept.Fresh(n, middle - start);
            const double middlePosition = WindowStretch<N, false, true>(x, copy, start, split, position, leftStep,
                                                                        &weightSum, energy, fresh.values.data());
            WindowStretch<N, false, true>(x, copy, split, end, middlePosition, rightStep, &weightSum, energy,
                                          fresh.values.data() + (split - start));
            fresh.sum = weightSum;
        } else {
            const double middlePosition =
                WindowStretch<N, true>(x, copy, start, split, position, leftStep, &weightSum, energy);
            WindowStretch<N, true>(x, copy, split, end, middlePosition, rightStep, &weightSum, energy);
        }
    }
    const float meanWeight = n == 0 ? 0.0f : static_cast<float>(weightSum) / static_cast<float>(n);
    for (uint32_t k = 0; k < N; ++k) {
        DLMeasureCacheEntry& entry = state->measureCache[groups[k]][slot];
        entry.meanWeight = meanWeight;
        entry.windowedEnergy = energy[k];
        entry.frame = frame;
        entry.windowedComputed = 1;
    }
}

}  // namespace

void DLResetMeasureCache(DLBlockState* state, uint32_t start, uint32_t end) {
    state->measureStart = start;
    state->measureEnd = end;
    for (auto& group : state->measureCache) {
        for (DLMeasureCacheEntry& entry : group) {
            entry.plainComputed = 0;
            entry.windowedComputed = 0;
        }
    }
}

double DLMeasureEnergy(DLBlockState* state, uint32_t c, uint32_t slot, uint32_t frame, uint32_t windowed) {
    if (c >= kMaxChannelGroups || slot >= kMeasureSlots) return 0.0;
    DLMeasureCacheEntry& entry = state->measureCache[c][slot];
    // A stored value answers at once (one is stored only for a slot that has a signal), so a
    // measurement's preparation, which asks twice, pays for the look-up once.
    if (windowed == 0 && entry.plainComputed != 0) return entry.plainEnergy;
    if (windowed != 0 && entry.windowedComputed != 0) return entry.windowedEnergy;
    const float* x = state->bandSignals[c].slots[slot];
    if (x == nullptr) return 0.0;
    const uint32_t d = SlotDecimation(slot);
    // The range is held inside the slot's buffer, so a stray window never reads past it.
    const uint32_t length = SlotLength(slot);
    const uint32_t start = std::min(state->measureStart / d, length);
    const uint32_t end = std::min(std::max(state->measureEnd / d, start), length);

    if (windowed == 0) {
        double energy = 0.0;
        for (uint32_t i = start; i < end; ++i) energy += static_cast<double>(x[i]) * x[i];
        entry.plainEnergy = energy;
        entry.plainComputed = 1;
        return energy;
    }
    const uint32_t groups[1] = {c};
    WindowedEnergies<1>(state, groups, slot, frame, false);
    return entry.windowedEnergy;
}

void DLMeasureWindowedGroups(DLBlockState* state, uint32_t slot, uint32_t frame, uint32_t groupMask,
                             bool keepWeights) {
    if (slot >= kMeasureSlots) return;
    // The groups still to measure that have a signal and a copy go through one pass; any other goes
    // its own way (it leaves the entry as a lone measurement would).
    uint32_t groups[kMaxChannelGroups];
    uint32_t count = 0;
    for (uint32_t c = 0; c < kMaxChannelGroups; ++c) {
        if ((groupMask & (1u << c)) == 0 || state->measureCache[c][slot].windowedComputed != 0) continue;
        if (state->bandSignals[c].slots[slot] == nullptr) continue;
        if (state->windowedSignals[c].slots[slot] == nullptr) {
            DLMeasureEnergy(state, c, slot, frame, 1);
            continue;
        }
        groups[count++] = c;
    }
    if (count == 3) {
        WindowedEnergies<3>(state, groups, slot, frame, keepWeights);
    } else if (count == 2) {
        WindowedEnergies<2>(state, groups, slot, frame, keepWeights);
    } else if (count == 1) {
        WindowedEnergies<1>(state, groups, slot, frame, keepWeights);
    }
}

uint32_t DLMeasureSlot(int32_t selector) {
    if (selector == -1) return 0;
    return std::min<uint32_t>(static_cast<uint32_t>(selector) + 1, kInputCopySlot);
}

const float* DLMeasureSignal(DLBlockState* state, uint32_t c, uint32_t slot, uint32_t frame, uint32_t windowed,
                             float* weight) {
    if (windowed == 0) {
        *weight = 0.0f;
        return state->bandSignals[c].slots[slot];
    }
    DLMeasureEnergy(state, c, slot, frame, windowed);
    *weight = state->measureCache[c][slot].meanWeight;
    return state->windowedSignals[c].slots[slot];
}

void DLPrepareMeasurement(DLBlockState* state, DLMeasureDesc* d, uint32_t start, uint32_t end, uint32_t frame,
                          uint32_t c, int32_t selector, uint32_t windowed, float f) {
    const DLTrack* track = DLTrackRecord(-1);
    const float rate = track == nullptr ? 0.0f : static_cast<float>(track->sourceFormat.sampleRate);
    const uint32_t frameSize = track == nullptr ? 0 : track->frameSize;
    if (selector == kChooseBandSelector) selector = static_cast<int32_t>(DLBandForFrequency(1, f));
    uint32_t slot = 0;
    d->start = start;
    d->end = end;
    if (selector == -1) {
        d->rate = rate;
        d->decimation = 1;
        d->frameSize = frameSize;
    } else {
        slot = DLMeasureSlot(selector);
        if (static_cast<uint32_t>(selector) < DLBandCount) {
            const DLBandFilter& band = DLBandFilters[selector];
            d->rate = band.bandRate;
            d->decimation = band.decimation;
            d->frameSize = band.bandFrameSize;
        } else {
            d->rate = DLBandCount != 0 ? DLBandFilters[0].rate : rate;
            d->decimation = 1;
            d->frameSize = frameSize;
        }
        d->start = start / d->decimation;
        d->end = end / d->decimation;
    }
    d->signal = DLMeasureSignal(state, c, slot, frame, windowed, &d->weight);
    d->energy = DLMeasureEnergy(state, c, slot, frame, windowed);
    // The samples read stay inside the signal's buffer.
    const uint32_t length = SlotLength(slot);
    d->end = std::min(d->end, length);
    d->start = std::min(d->start, d->end);
}

void DLQuadratureResiduals(DLBlockState* state, uint32_t start, uint32_t end, const DLPartialRecord* r,
                           const double* changes, double out[4], uint32_t frame, int32_t selector,
                           uint32_t windowed, float f, float phase) {
    const FrameIncrements increments(changes, start, TrackFrameSize());
    DLMeasureDesc d{};
    DLPrepareMeasurement(state, &d, start, end, frame, r->panSide, selector, windowed, f);
    double sSin = 0.0;
    double sCos = 0.0;
    if (d.signal != nullptr && d.rate > 0.0f) {
        const double w = WrapPhase(kTwoPi / d.rate * f);
        Correlate(d, w, phase, increments, &sSin, &sCos);
    }
    ResidualsFromSums(d, windowed, sSin, sCos, out);
}

float DLEstimatePhase(DLBlockState* state, uint32_t frame, uint32_t start, uint32_t end, const DLPartialRecord* r,
                      const double* changes, int32_t selector, uint32_t windowed, float f) {
    double out[4];
    DLQuadratureResiduals(state, start, end, r, changes, out, frame, selector, windowed, f, 0.0f);
    return PhaseFromResiduals(out);
}

double DLEstimateAmplitude(DLBlockState* state, uint32_t start, uint32_t end, const DLPartialRecord* r,
                           const double* changes, double coef[3], uint32_t frame, uint32_t windowed, float f) {
    const FrameIncrements increments(changes, start, TrackFrameSize());
    DLMeasureDesc d{};
    DLPrepareMeasurement(state, &d, start, end, frame, r->panSide, r->bandSelector, windowed, f);
    if (!AmplitudeMeasurable(d)) return 0.0;
    const double w = WrapPhase(kTwoPi / d.rate * f);
    // The fit needs only the sine sum.
    double sSin = 0.0;
    Correlate(d, w, r->phase, increments, &sSin, nullptr);
    return AmplitudeFromSineSum(d, windowed, sSin, coef);
}

void DLFitParabola(const double x[3], const double y[3], double coef[3]) {
    const double d1 = y[1] - y[0];
    const double dx = x[1] - x[0];
    const double s = x[1] * x[1] - x[0] * x[0];
    const double k2 = ((x[0] - x[2]) * d1 + dx * (y[2] - y[0])) /
                      ((x[2] * x[2] - x[0] * x[0]) * dx + (x[0] - x[2]) * s);
    const double k1 = (d1 - s * k2) / dx;
    const double k0 = y[0] - x[0] * (x[0] * k2) - x[0] * k1;
    coef[0] = k2;
    coef[1] = k1;
    coef[2] = k0;
}

double DLParabolaValue(const double coef[3], uint32_t mode, double x) {
    if (mode == 0) return coef[0] * x * x + coef[1] * x + coef[2];
    return -coef[1] * x - coef[0] * x * x;
}

float DLParabolaVertex(const double coef[3], double* minimum) {
    const double x = -0.5 * coef[1] / coef[0];
    *minimum = coef[0] * x * x + coef[1] * x + coef[2];
    if (!(x > 0.0)) return 0.0f;
    return static_cast<float>(std::min(x, 32767.0));
}

double DLMeasurePartial(DLBlockState* state, uint32_t frame, DLPartialRecord* r, uint32_t windowed,
                        uint32_t useCopy, uint32_t reuseWindow, DLPhaseAt phaseAt) {
    if (reuseWindow == 0) {
        r->savedWindowStart = r->windowStart;
        r->savedWindowEnd = r->windowEnd;
    }
    const uint32_t start = reuseWindow != 0 ? r->savedWindowStart : r->windowStart;
    const uint32_t end = reuseWindow != 0 ? r->savedWindowEnd : r->windowEnd;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0) return 0.0;
    const uint32_t frameSize = track->frameSize;
    const double rate = track->sourceFormat.sampleRate;
    const double* changes = r->frequencyChanges;

    // The frequency at the window's first sample.
    const uint32_t offset = start % frameSize;
    r->frequency = static_cast<float>(r->frequency + changes[0] * offset / (kTwoPi / rate));
    const float f = r->frequency;
    const int32_t selector = useCopy != 0 && r->bandSelector >= 0 && r->bandSelector <= 3 ? 4 : r->bandSelector;
    double coef[3];
    if (selector != r->bandSelector) {
        r->phase = DLEstimatePhase(state, frame, start, end, r, changes, selector, windowed, f);
        const double energy = DLEstimateAmplitude(state, start, end, r, changes, coef, frame, windowed, f);
        return FinishPartial(*track, r, frame, start, end, 0, energy, coef, phaseAt);
    }
    // The phase and the amplitude read the same samples: one pass gives both, the sine sum at the found
    // phase by the angle sum rule as the pair's measurement works it out.
    const FrameIncrements increments(changes, start, frameSize);
    DLMeasureDesc d{};
    DLPrepareMeasurement(state, &d, start, end, frame, r->panSide, selector, windowed, f);
    double sSin = 0.0;
    double sCos = 0.0;
    if (d.signal != nullptr && d.rate > 0.0f) Correlate(d, WrapPhase(kTwoPi / d.rate * f), 0.0, increments, &sSin, &sCos);
    double out[4];
    ResidualsFromSums(d, windowed, sSin, sCos, out);
    r->phase = PhaseFromResiduals(out);
    double energy = 0.0;
    if (AmplitudeMeasurable(d)) {
        const double phase = r->phase;
        energy = AmplitudeFromSineSum(d, windowed, sSin * std::cos(phase) + sCos * std::sin(phase), coef);
    }
    return FinishPartial(*track, r, frame, start, end, PhaseLag(d, start), energy, coef, phaseAt);
}

void DLCarryPhaseToFrame(DLPartialRecord* r, uint32_t frame, float frequency) {
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0) return;
    CarryPhase(*track, r, frame, r->windowStart, r->windowEnd, frequency);
}

uint32_t DLStoredPhasePassFloats(uint32_t samples) { return DLStoredSineCosineFloats(samples); }

DLStoredPhasePass DLStorePhasePass(float f, uint32_t samples, float* values) {
    // The step and start of the phase pass on the input: DLPrepareMeasurement's rate, phase 0.
    const DLTrack* track = DLTrackRecord(-1);
    const float rate = track == nullptr ? 0.0f : static_cast<float>(track->sourceFormat.sampleRate);
    const uint64_t step = PhaseToAccumulator(WrapPhase(kTwoPi / rate * f));
    DLStoreSineCosineRun(PhaseToAccumulator(0.0), step, samples, values);
    return DLStoredPhasePass{step, samples, values};
}

void DLMeasurePartialPair(DLBlockState* state, uint32_t frame, DLPartialRecord* first, DLPartialRecord* second,
                          uint32_t windowed, uint32_t useCopy, uint32_t reuseWindow, DLPhaseAt phaseAt) {
    DLPartialRecord* const records[2] = {first, second};
    const auto windowOf = [reuseWindow](const DLPartialRecord* r, uint32_t* start, uint32_t* end) {
        *start = reuseWindow != 0 ? r->savedWindowStart : r->windowStart;
        *end = reuseWindow != 0 ? r->savedWindowEnd : r->windowEnd;
    };
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t secondStart = 0;
    uint32_t secondEnd = 0;
    windowOf(first, &start, &end);
    windowOf(second, &secondStart, &secondEnd);
    const DLTrack* track = DLTrackRecord(-1);
    const uint32_t frameSize = track == nullptr ? 0 : track->frameSize;
    const FrameIncrements increments[2] = {{first->frequencyChanges, start, frameSize},
                                           {second->frequencyChanges, start, frameSize}};
    if (start != secondStart || end != secondEnd || first->bandSelector != second->bandSelector ||
        increments[0].chirped != increments[1].chirped || track == nullptr || track->frameSize == 0) {
        DLMeasurePartial(state, frame, first, windowed, useCopy, reuseWindow, phaseAt);
        DLMeasurePartial(state, frame, second, windowed, useCopy, reuseWindow, phaseAt);
        return;
    }
    float f[2];
    FrequenciesAtWindowStart(records, start, *track, reuseWindow == 0, f);

    // The phases, from phase 0 (partials alike but for their channels read the same table entries).
    const int32_t selector =
        useCopy != 0 && first->bandSelector >= 0 && first->bandSelector <= 3 ? 4 : first->bandSelector;
    DLMeasureDesc d[2] = {};
    for (uint32_t k = 0; k < 2; ++k) {
        DLPrepareMeasurement(state, &d[k], start, end, frame, records[k]->panSide, selector, windowed, f[k]);
    }
    // The amplitude pass reads the band the records name: the phase pass's descriptors unless the
    // phases were measured on the input copy.
    const auto amplitudeDescs = [&](DLMeasureDesc out[2]) {
        for (uint32_t k = 0; k < 2; ++k) {
            if (selector == first->bandSelector) {
                out[k] = d[k];
                continue;
            }
            out[k] = DLMeasureDesc{};
            DLPrepareMeasurement(state, &out[k], start, end, frame, records[k]->panSide, first->bandSelector,
                                 windowed, f[k]);
        }
    };
    MeasurePair(*track, records, frame, start, end, d, amplitudeDescs, increments, windowed, f, nullptr, phaseAt);
}

void DLPrepareInputWindowPair(DLBlockState* state, uint32_t frame, uint32_t start, uint32_t end, float* samples,
                              DLInputWindowPair* w) {
    DLResetMeasureCache(state, start, end);
    *w = DLInputWindowPair{};
    w->frame = frame;
    w->start = start;
    w->end = end;
    w->ready = true;
    for (uint32_t k = 0; k < 2; ++k) {
        DLMeasureDesc& d = w->d[k];
        DLPrepareMeasurement(state, &d, start, end, frame, k + 1, -1, 1, 0.0f);
        if (d.signal == nullptr || !(d.rate > 0.0f)) w->ready = false;
    }
    if (!w->ready) return;
    const uint32_t room = end > start ? end - start : 0;
    for (uint32_t k = 0; k < 2; ++k) {
        DLMeasureDesc& d = w->d[k];
        const uint32_t n = std::min(d.end - d.start, room);
        float* copy = samples + static_cast<size_t>(k) * room;
        std::memcpy(copy, d.signal + d.start, sizeof(float) * n);
        d.signal = copy;
        d.start = 0;
        d.end = n;
    }
}

void DLMeasureInputWindowPair(const DLInputWindowPair& w, DLPartialRecord* first, DLPartialRecord* second,
                              const DLStoredPhasePass* stored) {
    DLPartialRecord* const records[2] = {first, second};
    const uint32_t start = first->windowStart;
    const uint32_t end = first->windowEnd;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || track->frameSize == 0) return;
    const FrameIncrements increments[2] = {{first->frequencyChanges, start, track->frameSize},
                                           {second->frequencyChanges, start, track->frameSize}};
    float f[2];
    FrequenciesAtWindowStart(records, start, *track, true, f);
    const auto amplitudeDescs = [&w](DLMeasureDesc out[2]) {
        out[0] = w.d[0];
        out[1] = w.d[1];
    };
    MeasurePair(*track, records, w.frame, start, end, w.d, amplitudeDescs, increments, 1, f, stored,
                DLPhaseAt::kFrame);
}
