// Note-level features of instrument recognition (see note_features.h).
#include "recognition/note_features.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"

namespace {

// Below this fundamental no inharmonicity is expected.
constexpr float kInharmonicityFloorHz = 90.0f;
constexpr float kInharmonicityGrowth = 0.000004f;
// The attack and pitch-spread windows, seconds.
constexpr float kFeatureWindowSeconds = 0.3f;
constexpr float kMaxAttackRatio = 4.0f;
// Vibrato: a pitch further than mean / this from the half cycle's mean breaks the run; a swing within
// reference / this of the reference is too small; a half cycle longer than this many seconds is too slow.
constexpr double kVibratoJumpDivisor = 5.7723846;
constexpr double kVibratoSwingDivisor = 173.17154;
constexpr double kVibratoHalfCycleSeconds = 0.2;
constexpr size_t kVibratoHalfCycleLimit = 1024;

float StepOf(const DLNoteData* body) { return body->timeStep > 0.0f ? body->timeStep : 0.01f; }

float EnergyAt(const DLNoteData* body, int32_t frame) {
    return NoteDataHarmonicEnergy(body, frame, kEveryLayer, 0, 0, nullptr);
}

double Semitones(double frequency) { return 12.0 * std::log2(frequency / 440.0) + 69.0; }

// One recorded half cycle of a vibrato run.
struct HalfCycle {
    int32_t startFrame;
    int32_t endFrame;
    double fromPitch;  // just after the previous extreme
    double toPitch;    // at this extreme
};

}  // namespace

float ExpectedInharmonicity(float f) {
    if (!(f >= kInharmonicityFloorHz)) return 0.0f;
    const float above = f - kInharmonicityFloorHz;
    return above * above * kInharmonicityGrowth;
}

int32_t NoteFramesOf(const DLNoteData* body, float seconds) {
    return std::max<int32_t>(1, static_cast<int32_t>(seconds / StepOf(body) + 0.5f));
}

float NoteAttackRatio(const DLNoteData* body) {
    if (body == nullptr) return 0.0f;
    const int32_t first = body->firstFrame;
    const int32_t end = body->endFrame;
    const int32_t third = (end - first) / 3;
    const int32_t window = NoteFramesOf(body, kFeatureWindowSeconds);
    const int32_t last = std::min(end - 1, first + std::min(third, window));
    float peak = 0.0f;
    int32_t peakFrame = first;
    for (int32_t f = first; f + 2 <= last; ++f) {
        const float mean = (EnergyAt(body, f) + EnergyAt(body, f + 1) + EnergyAt(body, f + 2)) / 3.0f;
        if (mean > peak) {
            peak = mean;
            peakFrame = f + 1;
        }
    }
    if (peak == 0.0f) return 0.0f;
    float sustain = 0.0f;
    for (int32_t f = std::min(peakFrame + window, (end + peakFrame) / 2); f < end - 1; ++f) {
        sustain = std::max(sustain, (EnergyAt(body, f - 1) + EnergyAt(body, f) + EnergyAt(body, f + 1)) / 3.0f);
    }
    return std::min(kMaxAttackRatio, peak / std::max(1.0f, sustain));
}

float NotePitchSpread(const DLNoteData* body) {
    if (body == nullptr) return 0.0f;
    const int32_t first = body->firstFrame;
    const int32_t end = body->endFrame;
    const int32_t window = std::min(end - first, NoteFramesOf(body, kFeatureWindowSeconds));
    bool found = false;
    double smallest = 0.0;
    for (int32_t f = first; f <= end - window; f += 2) {
        double low = 0.0;
        double high = 0.0;
        bool any = false;
        for (int32_t i = f; i <= f + window - 4; ++i) {
            const double mean = (NotePitchAtFrame(body, i) + NotePitchAtFrame(body, i + 1) +
                                 NotePitchAtFrame(body, i + 2)) / 3.0;
            if (!(mean > 0.0)) continue;
            const double semitones = Semitones(mean);
            low = any ? std::min(low, semitones) : semitones;
            high = any ? std::max(high, semitones) : semitones;
            any = true;
        }
        if (!any) continue;
        smallest = found ? std::min(smallest, high - low) : high - low;
        found = true;
    }
    return found ? static_cast<float>(smallest) : 0.0f;
}

float NoteVibratoDepth(const DLNoteData* body) {
    if (body == nullptr) return 0.0f;
    const double step = StepOf(body);
    std::vector<HalfCycle> cycles;
    double result = 0.0;
    double previous = 0.0;
    int direction = 0;  // +1 rising, -1 falling, 0 unknown
    double weights = 0.0;
    double weightedPitch = 0.0;
    bool haveExtreme = false;
    int32_t extremeFrame = 0;
    double reference = 0.0;
    auto restartHalfCycle = [&] {
        weights = 0.0;
        weightedPitch = 0.0;
    };
    auto resetRun = [&] {
        cycles.clear();
        direction = 0;
        haveExtreme = false;
        restartHalfCycle();
    };
    auto contribute = [&] {
        if (cycles.size() < 3) return;
        for (const HalfCycle& c : cycles) {
            if (c.fromPitch > 0.0 && c.toPitch > 0.0) {
                result = std::max(result, 0.5 * std::fabs(Semitones(c.fromPitch) - Semitones(c.toPitch)));
            }
        }
    };
    for (int32_t f = body->firstFrame; f < body->endFrame; ++f) {
        const double p = NotePitchAtFrame(body, f);
        if (p == 0.0) continue;
        if (previous == 0.0) resetRun();
        bool broken = false;
        bool full = false;
        if (weights > 0.0) {
            const double mean = weightedPitch / weights;
            if (std::fabs(p - mean) > mean / kVibratoJumpDivisor) broken = true;
        }
        if (!broken && previous != 0.0) {
            const int step_direction = p > previous ? 1 : (p < previous ? -1 : 0);
            if (direction == 0) {
                direction = step_direction;
            } else if (step_direction != 0 && step_direction != direction) {
                // A turn: frame f - 1 is an extreme.
                if (!haveExtreme) {
                    haveExtreme = true;
                    extremeFrame = f - 1;
                    reference = p;
                } else if ((f - 1 - extremeFrame) * step > kVibratoHalfCycleSeconds ||
                           std::fabs(previous - reference) < reference / kVibratoSwingDivisor) {
                    broken = true;
                } else {
                    cycles.push_back(HalfCycle{extremeFrame, f - 1, reference, previous});
                    restartHalfCycle();
                    reference = p;
                    extremeFrame = f - 1;
                    if (cycles.size() >= kVibratoHalfCycleLimit) {
                        broken = true;
                        full = true;
                    }
                }
                direction = step_direction;
            }
        }
        if (broken) {
            contribute();
            if (full) {
                cycles.erase(cycles.begin(), cycles.end() - 3);
                previous = p;
            } else {
                cycles.clear();
                previous = 0.0;
            }
            continue;
        }
        const double weight = std::max(1.0f, EnergyAt(body, f));
        weights += weight;
        weightedPitch += weight * p;
        previous = p;
    }
    return static_cast<float>(result);
}

void NoteEnergyBand(const DLNoteData* body, float* low, float* high) {
    double sum = 0.0;
    double squares = 0.0;
    const int32_t frames = body != nullptr ? body->endFrame - body->firstFrame : 0;
    for (int32_t f = 0; f < frames; ++f) {
        const double e = EnergyAt(body, body->firstFrame + f);
        sum += e;
        squares += e * e;
    }
    const double mean = frames > 0 ? sum / frames : 0.0;
    const double deviation = frames > 0 ? std::sqrt(std::max(0.0, squares / frames - mean * mean)) : 0.0;
    if (low != nullptr) *low = static_cast<float>(mean - 0.5 * deviation);
    if (high != nullptr) *high = static_cast<float>(mean + 1.4 * deviation);
}
