// Timbre descriptions of note windows (see timbre_description.h).
#include "recognition/timbre_description.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/harmonics/frequency_pitch.h"
#include "document/harmonics/harmonic_access.h"
#include "document/harmonics/harmonic_sample_values.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "recognition/note_features.h"

namespace {

// Condenses a run of frames of one note body into a single description: a mean amplitude per
// harmonic slot, phases relative to the earlier harmonics and a mean pitch as a note number. The
// builder walks the frames once to gather amplitudes, energy and phase drift, turns those sums
// into phases at the window start, trims weak trailing slots and finishes with pitch and
// inharmonicity. The start frame passed in doubles as an output on failure, so a caller scanning a
// note can resume after the frame that stopped it. Nothing is kept between calls.
constexpr double kPi = 3.141592653589793;
// Trailing harmonics at or below the largest amplitude / this are dropped.
constexpr float kTrailingAmplitudeShare = 64.0f;
// The reference frequency of MIDI note 69.
constexpr float kConcertPitch = 440.0f;
// The layer id standing for layer 0.
constexpr uint16_t kNoLayerId = 65535;

// An angle wrapped into [-pi, pi].
double WrapHalfTurn(double angle) {
    double wrapped = WrapPhase(angle);
    if (wrapped > kPi) wrapped -= kTwoPi;
    return wrapped;
}

// x wrapped into [-period / 2, period / 2].
double WrapAroundZero(double x, double period) {
    // Shifting by half a period before the reduction and back afterwards centres the range: with
    // period 2, an x of 1.5 becomes 2.5, reduces to 0.5 and returns as -0.5.
    return WrapPositive(x + period / 2.0, period) - period / 2.0;
}

// The phase of layer 0 of harmonic h at the frame: the first of the stored pair when the pan is
// negative, else the second.
double HarmonicPhaseAt(const DLNoteData* body, uint32_t h, int32_t frame) {
    double left = 0.0;
    double right = 0.0;
    DLUnpackPhasePair(DLHarmonicPackedValueAt(body, h, frame, 0), &left, &right);
    return DLHarmonicSignedValueAt(body, h, frame, 0) < 0 ? left : right;
}

// The phase at frame f wound back to the window start s along the harmonic's frequency track.
double PhaseWoundBack(const DLNoteData* body, uint32_t h, int32_t f, int32_t s) {
    double phase = HarmonicPhaseAt(body, h, f);
    // With f == s the loop does not run and the stored phase comes back unchanged. The time step
    // is looked up relative to the body's first frame, the frequency by absolute frame.
    for (int32_t g = f - 1; g >= s; --g) {
        const double step = NoteDataFrameTimeStep(body, g - body->firstFrame);
        phase -= kTwoPi * step * NoteHarmonicFreqAtFrame(body, h, g, 0);
    }
    return phase;
}

}  // namespace

double WrapPositive(double x, double period) {
    if (x < 0.0) {
        // An exact negative multiple lands on period, not on 0: x = -4 with period 2 adds (2 + 1)
        // * 2 and gives 2, which the clamp below lowers to just under 2.
        x += (std::trunc(-x / period) + 1.0) * period;
    } else if (x >= period) {
        x -= std::trunc(x / period) * period;
    }
    return std::clamp(x, 0.0, period - 0.0000001);
}

float AmplitudeToDb(float a) {
    const float held = std::clamp(a, 0.0f, 32767.0f);
    // Truncation makes an amplitude below 1 count as silence and keeps 0 out of the logarithm;
    // 16384.9 is read as 16384 and gives about -6.02 dB.
    const int32_t index = static_cast<int32_t>(held);
    if (index == 0) return -90.0f;
    return static_cast<float>(20.0 * std::log10(static_cast<double>(index) / 32768.0));
}

float TimbreDescriptionSum(const TimbreDescription& description) {
    float sum = 0.0f;
    for (uint32_t k = 0; k < description.count && k < kTimbreHarmonicLimit; ++k) sum += description.amplitude[k];
    return sum;
}

bool BuildTimbreDescription(float energyLow, float energyHigh, TimbreDescription* description,
                            const DLNoteData* body, int32_t* startFrame, int32_t window) {
    if (description == nullptr || body == nullptr || startFrame == nullptr) return false;
    std::memset(description, 0, sizeof(*description));
    const int32_t s = *startFrame;
    const int32_t end = std::min(body->endFrame, s + window);
    // The cap keeps h inside the fixed arrays below.
    const uint32_t harmonics = std::min<uint32_t>(body->harmonicCount, kMaxHarmonics);
    const float w = static_cast<float>(window);
    const bool banded = energyLow >= 0.0f && energyHigh >= 0.0f;

    double sumEnergy = 0.0;
    double sumEnergyPitch = 0.0;
    double accumulator[kMaxHarmonics] = {};
    uint32_t index[kMaxHarmonics] = {};
    uint32_t count = 0;
    for (uint32_t h = 0; h < harmonics; ++h) {
        const uint8_t number = body->harmonics[h]->harmonicNumber;
        // Harmonic number 1 goes to slot 0, and an entry numbered 0 uses its position instead.
        // Numbers beyond the limit share the last slot, where their amplitudes add up.
        index[h] = std::min<uint32_t>(number == 0 ? h : number - 1u, kTimbreHarmonicLimit - 1);
    }
    for (int32_t f = s; f < end; ++f) {
        const float energy = NoteDataHarmonicEnergy(body, f, kEveryLayer, 0, 0, nullptr);
        // One frame outside the band rejects the whole window. The description then holds only the
        // sums of the frames before it, so its contents are meaningful only when true is returned.
        if (banded && (energy < energyLow || energy > energyHigh)) {
            *startFrame = f;
            return false;
        }
        const float pitch = NotePitchAtFrame(body, f);
        sumEnergy += energy;
        sumEnergyPitch += static_cast<double>(energy) * pitch;
        for (uint32_t h = 0; h < harmonics; ++h) {
            const uint32_t k = index[h];
            count = std::max(count, k + 1);
            const float a = NoteDataHarmonicAmplitude(body, h, f, kAllLayers) / w;
            description->amplitude[k] += a;
            const double difference = WrapHalfTurn(PhaseWoundBack(body, h, f, s) - HarmonicPhaseAt(body, h, s));
            // Weighting by amplitude lets loud frames decide the drift. With a window of 2 and
            // amplitudes 30 and 10, a is 15 and 5; drifts of 0 and 0.4 accumulate 2.0, and
            // dividing by the slot's 20 later gives 0.1.
            accumulator[h] += a * difference;
        }
    }

    // Mean phases at the window start, scaled to the fundamental's cycle.
    double meanPhase[kMaxHarmonics] = {};
    const double pitchAtStart = NotePitchAtFrame(body, s);
    for (uint32_t h = 0; h < harmonics; ++h) {
        const float amplitude = description->amplitude[index[h]];
        if (amplitude == 0.0f) continue;
        const double frequency = NoteHarmonicFreqAtFrame(body, h, s, 0);
        // A phase of pi at 440 Hz over a pitch of 220 Hz becomes pi / 2 of the fundamental's
        // cycle, so phases of different harmonics can be subtracted from each other.
        const double scale = frequency > 0.0 ? pitchAtStart / frequency : 0.0;
        meanPhase[h] = WrapPhase(HarmonicPhaseAt(body, h, s) + accumulator[h] / amplitude) * scale;
    }
    // Relative phases against the earlier harmonics, amplitude-weighted.
    for (uint32_t h = 1; h < harmonics; ++h) {
        const uint32_t k = index[h];
        if (description->amplitude[k] == 0.0f) continue;
        // After that scaling, a harmonic's phase repeats every 1 / (k + 1) of the fundamental's
        // cycle, so differences are only meaningful modulo this period: pi for slot 1.
        const double period = kTwoPi / (k + 1);
        double weighted = 0.0;
        double weights = 0.0;
        for (uint32_t j = 0; j < h; ++j) {
            const float weight = description->amplitude[index[j]];
            if (weight == 0.0f) continue;
            weighted += weight * WrapAroundZero(meanPhase[h] - WrapPositive(meanPhase[j], period), period);
            weights += weight;
        }
        description->phase[k] = weights > 0.0 ? static_cast<float>(weighted / weights) : 0.0f;
    }
    // Slot 0 is the reference; a later entry numbered 1 may have written a value here in the loop
    // above.
    description->phase[0] = 0.0f;

    count = std::min(count, kTimbreHarmonicLimit);
    float largest = 0.0f;
    // Only the tail is trimmed, so a weak slot between stronger ones stays. With a largest
    // amplitude of 640, trailing slots of 10 or less go; an all-zero description ends with count
    // 0.
    for (uint32_t k = 0; k < count; ++k) largest = std::max(largest, description->amplitude[k]);
    while (count > 0 && description->amplitude[count - 1] <= largest / kTrailingAmplitudeShare) --count;
    description->count = static_cast<uint8_t>(count);

    const double meanPitch = sumEnergy > 0.0 ? sumEnergyPitch / sumEnergy : 0.0;
    description->note = meanPitch > 0.0 ? FreqToMidiNote(static_cast<float>(meanPitch), kConcertPitch) : 0;
    const uint16_t layer = body->layerBlock[0].layerId;
    description->layerId = layer == kNoLayerId ? 0 : layer;
    if (sumEnergy <= 0.0) {
        *startFrame = s;
        return false;
    }
    // A pitch below which no inharmonicity is expected gives the ratio 0, not a division by zero.
    const float expected = ExpectedInharmonicity(static_cast<float>(meanPitch));
    description->inharmonicityRatio = expected > 0.0f ? body->inharmonicity / expected : 0.0f;
    return true;
}
