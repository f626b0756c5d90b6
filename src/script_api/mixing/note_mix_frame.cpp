// One frame of the script-side note mixing (see note_mix_frame.h). Main thread under the edit lock.
#include "script_api/mixing/note_mix_frame.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "document/notes/note_body_measurements.h"
#include "script_api/mixing/effect_function_call.h"
#include "script_api/mixing/note_mixing.h"
#include "script_api/mixing/mixing_internal.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The 1024-point Hann window of the pitch gate, made once before main.
const std::array<double, 1024> kHann = [] {
    std::array<double, 1024> table{};
    // Dividing by 1023 makes the table symmetric with 0 at both ends; its peak falls between
    // entries 511 and 512.
    for (size_t i = 0; i < table.size(); ++i) table[i] = 0.5 * (1.0 - std::cos(2.0 * kPi * i / 1023.0));
    return table;
}();

// A frequency as a pitch number; far below any real pitch for 0 Hz, so only two silent frames agree.
double PitchNumber(float frequency) {
    // Two silent frames both give -1000 and count as equal, so DLPitchCloseness returns 1; a
    // silent frame against a sounding one is far more than a semitone away and gives 0.
    return frequency > 0.0f ? DLFrequencyToPitch(frequency, 440.0) : -1000.0;
}

// The blend rule of note_mix_frame.h for one value.
double Blend(double v, double x, double y, double r) {
    // With x = 400, y = 500 and r = 0.25, b is 475: a v of 500 comes down to 475, while a v of
    // 460, already nearer x, stays. When reference and working are the same body, v equals y and
    // the result is simply b.
    const double b = r * x + (1.0 - r) * y;
    return x < y ? std::min(v, b) : std::max(v, b);
}

int16_t RoundedPan(double pan) {
    // The clamp comes before the cast, since a value outside the int16_t range could not be
    // converted.
    return static_cast<int16_t>(std::round(std::clamp(pan, -32767.0, 32767.0)));
}

// Sum of the amplitudes of layers [0, layers) of harmonic k at frame t.
double LayerSum(const DLNoteData* body, uint32_t k, uint32_t layers, int32_t t) {
    double sum = 0.0;
    for (uint32_t l = 0; l < layers; ++l) sum += body->harmonics[k]->amplitude[SampleAt(body, l, t)];
    return sum;
}

}  // namespace

double DLPitchCloseness(double a, double b) {
    // Equality is answered apart because the table has no entry of exactly 1; index 512 lies just
    // beside the peak.
    if (a == b) return 1.0;
    const double distance = std::fabs(a - b);
    // Written as a negated comparison so that a NaN distance also gives 0 and never reaches the
    // index below.
    if (!(distance < 1.0)) return 0.0;
    // The distance walks down the rising half of the window: 0.5 semitone reads entry 256, about
    // 0.5, and distances close to 1 read entry 0, which is 0.
    return kHann[static_cast<size_t>(512.0 - 512.0 * distance)];
}

void DLBlendFramePitch(DLNoteData* working, const DLNoteData* reference, int32_t i, float x, double r) {
    if (working->pitch == nullptr || i >= NoteDataPitchFrameCount(working)) return;
    float& v = working->pitch[i];
    // The reference can be shorter than the working body; there is then no earlier value to blend
    // with, and the source's is taken whole.
    if (i >= NoteDataPitchFrameCount(reference)) {
        v = x;
        return;
    }
    v = static_cast<float>(Blend(v, x, TargetPitchAt(reference, i), r));
}

void DLBlendFrameFormant(DLNoteData* working, const DLNoteData* reference, int32_t i, float x, double r) {
    // The formant curve shares the pitch curve's frame count, so the same bound serves both.
    if (working->formant == nullptr || i >= NoteDataPitchFrameCount(working)) return;
    float& v = working->formant[i];
    if (i >= NoteDataPitchFrameCount(reference)) {
        v = x;
        return;
    }
    v = static_cast<float>(Blend(v, x, DataPitchAt(reference, i), r));
}

void DLBlendFramePan(DLNoteData* working, const DLNoteData* reference, int32_t i, float x, double r) {
    if (i >= NoteDataFrameCount(working)) return;
    const bool inside = i < NoteDataFrameCount(reference);
    // No mask is looked at here: the pan of every layer moves, and the caller decides whether a
    // mask forbids that.
    for (uint32_t k = 0; k < working->harmonicCount; ++k) {
        for (uint32_t l = 0; l < working->layerCounts[k]; ++l) {
            int16_t& v = working->harmonics[k]->pan[SampleAt(working, l, i)];
            if (!inside || l >= BodyLayers(reference, k)) {
                // The same as blending from a centred pan of 0: x = -20000 at r = 0.25 gives
                // -5000.
                v = RoundedPan(r * x);
                continue;
            }
            v = RoundedPan(Blend(v, x, reference->harmonics[k]->pan[SampleAt(reference, l, i)], r));
        }
    }
}

void DLBlendHarmonicFrequencies(DLNoteData* working, const DLNoteData* reference, int32_t i, const DLNoteData* source,
                                int32_t j, const EffectSliceRecord& record, double r, double transpose,
                                const uint8_t* mask, const uint8_t* sourceMask, const uint8_t* ownLayers) {
    const float sourcePitch = TargetPitchAt(source, j);
    // Carries over both a pitch changed by the effect function and the transposition. A source
    // pitch of 200 Hz returned as 220 with transpose 2 gives 2.2; without a source pitch only the
    // transposition counts.
    const double scale = (sourcePitch > 0.0f ? record.pitch / sourcePitch : 1.0) * transpose;
    const bool inside = i < NoteDataFrameCount(reference);
    const uint32_t harmonics = std::min(working->harmonicCount, source->harmonicCount);
    for (uint32_t k = 0; k < harmonics; ++k) {
        if (!MaskTakes(mask, k) || !MaskTakes(sourceMask, k)) continue;
        // Stops at the own layers, since DLMixHarmonicsAtFrame gives the layers above them the
        // source's frequencies directly.
        const uint32_t layers = std::min<uint32_t>(ownLayers[k], working->layerCounts[k]);
        // Seeds the fallback for a first layer without a frequency; each layer that has one
        // replaces it for the layers after.
        double previous = NominalFrequency(source, k, sourcePitch);
        for (uint32_t l = 0; l < layers; ++l) {
            const float given = l < source->layerCounts[k] ? source->harmonics[k]->frequency[FrequencyAt(source, l, j)]
                                                            : 0.0f;
            if (given != 0.0f) previous = given;
            const double x = previous * scale;
            float& v = working->harmonics[k]->frequency[FrequencyAt(working, l, i)];
            if (!inside || l >= BodyLayers(reference, k)) {
                v = static_cast<float>(x);
                continue;
            }
            v = static_cast<float>(Blend(v, x, reference->harmonics[k]->frequency[FrequencyAt(reference, l, i)], r));
        }
    }
}

void DLMixHarmonicsAtFrame(DLNoteData* working, const DLNoteData* /*reference*/, int32_t i, const uint8_t* mask,
                           const uint8_t* ownLayers, const DLNoteData* source, int32_t j, const uint8_t* sourceMask,
                           const EffectSliceRecord& record, uint8_t mixFlags, double levelBefore,
                           double volumeGain, double transpose) {
    double w = 1.0;
    if ((mixFlags & kMixPitchGate) != 0 && !NoteDataIsPercussion(source)) {
        // The working pitch is read as it stands now, so with the pitch bit set it is the value
        // DLBlendFramePitch has just left for this frame.
        w = DLPitchCloseness(PitchNumber(TargetPitchAt(working, i)), PitchNumber(TargetPitchAt(source, j)));
        if (w == 0.0) return;
    }
    const bool subtract = (mixFlags & kMixSubtract) != 0;
    const bool followVolume = (mixFlags & kMixVolume) != 0;

    if ((mixFlags & kMixHarmonics) == 0) {
        // A level of 0 offers nothing to scale and would be the divisor of the next line.
        if (!followVolume || levelBefore == 0.0) return;
        // At w = 1, a record volume of 3000 against a level of 6000 halves each layer; at w = 0.5
        // the factor is 0.75.
        const double factor = (1.0 - w) + w * (record.volume / levelBefore);
        for (uint32_t k = 0; k < working->harmonicCount; ++k) {
            if (!MaskTakes(mask, k)) continue;
            for (uint32_t l = 0; l < working->layerCounts[k]; ++l) {
                uint16_t& a = working->harmonics[k]->amplitude[SampleAt(working, l, i)];
                a = RoundedAmplitude(std::min(32767.0, a * factor));
            }
        }
        return;
    }

    // The record's count takes part because the effect function may have shortened its harmonics
    // list; harmonics past the cut are not mixed.
    const uint32_t harmonics = std::min<uint32_t>({record.harmonicCount, source->harmonicCount, working->harmonicCount});
    for (uint32_t k = 0; k < harmonics; ++k) {
        if (!MaskTakes(mask, k) || !MaskTakes(sourceMask, k)) continue;
        DLHarmonicData* to = working->harmonics[k];
        const DLHarmonicData* from = source->harmonics[k];
        const uint32_t own = std::min<uint32_t>(ownLayers[k], working->layerCounts[k]);
        // Measured before any layer of this harmonic changes: it is the divisor for the percussion
        // shares and the level restored at the end when the volume bit is clear.
        const double ownLevel = LayerSum(working, k, own, i);

        if (NoteDataIsPercussion(working)) {
            const double amount = w * record.harmonics[k].amplitude;
            if (ownLevel == 0.0) {
                // With no level there are no proportions to follow, so the first layer takes the
                // whole amount; in subtract mode there is nothing to take from.
                if (!subtract && working->layerCounts[k] > 0) to->amplitude[SampleAt(working, 0, i)] = RoundedAmplitude(amount);
            } else {
                for (uint32_t l = 0; l < own; ++l) {
                    uint16_t& a = to->amplitude[SampleAt(working, l, i)];
                    // ownLevel stays fixed while the layers change, which keeps the shares
                    // proportional: an amount of 1500 over layers of 1000 and 2000 adds 500 and
                    // 1000.
                    const double share = amount * a / ownLevel;
                    a = RoundedAmplitude(subtract ? std::max(0.0, a - share) : a + share);
                }
            }
        } else {
            const uint32_t sourceLayers = source->layerCounts[k];
            double amplitudeSum = 0.0;
            double frequencySum = 0.0;
            for (uint32_t l = 0; l < sourceLayers; ++l) {
                amplitudeSum += from->amplitude[SampleAt(source, l, j)];
                frequencySum += from->frequency[FrequencyAt(source, l, j)];
            }
            // The record's values were made with the same gain and transposition, so applying them
            // here makes both ratios 1, up to rounding, when the effect function changed nothing.
            amplitudeSum *= volumeGain;
            frequencySum *= transpose;
            // Spreads a change to the harmonic over its layers. Layers of 1000 and 3000 at gain
            // 0.5 sum to 2000; if the function leaves 1000 the ratio is 0.5 and the layers
            // contribute 250 and 750 at w = 1.
            const double amplitudeRatio = amplitudeSum != 0.0 ? record.harmonics[k].amplitude / amplitudeSum : 0.0;
            const double frequencyRatio =
                frequencySum != 0.0 ? record.harmonics[k].frequency / (frequencySum / sourceLayers) : 0.0;
            const float nominal = NominalFrequency(source, k, TargetPitchAt(source, j));
            // Source layer l lands in layer own + l, so with 2 own layers source layer 0 goes to
            // layer 2. The second bound matters because this function never grows the body.
            for (uint32_t l = 0; l < sourceLayers && own + l < working->layerCounts[k]; ++l) {
                const uint32_t into = own + l;
                float frequency = from->frequency[FrequencyAt(source, l, j)];
                if (frequency == 0.0f) frequency = nominal;
                to->frequency[FrequencyAt(working, into, i)] = static_cast<float>(frequency * transpose * frequencyRatio);
                to->phase[SampleAt(working, into, i)] = from->phase[SampleAt(source, l, j)];
                const double amount = w * from->amplitude[SampleAt(source, l, j)] * volumeGain * amplitudeRatio;
                uint16_t& a = to->amplitude[SampleAt(working, into, i)];
                // Adding keeps the louder of the two values and does not sum them: 800 already
                // there against an amount of 500 stays 800. Subtracting stops at 0.
                a = subtract ? RoundedAmplitude(std::max(0.0, a - amount)) : std::max(a, RoundedAmplitude(amount));
            }
        }
        if (!followVolume) {
            const double total = LayerSum(working, k, working->layerCounts[k], i);
            if (total <= 0.0) continue;
            // Own layers of 4000 that now total 6000 with the added ones are all scaled by 2/3, so
            // the harmonic changes its make-up but not its level. A total of 0 was skipped above
            // as it cannot be divided by.
            const double scale = ownLevel / total;
            for (uint32_t l = 0; l < working->layerCounts[k]; ++l) {
                uint16_t& a = to->amplitude[SampleAt(working, l, i)];
                a = RoundedAmplitude(a * scale);
            }
        }
    }
}
