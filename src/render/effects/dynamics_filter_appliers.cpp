// The dynamics and filter appliers (see dynamics_filter_appliers.h). No state between calls.
#include "render/effects/dynamics_filter_appliers.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_frame_walk.h"
#include "document/effects/effect_neutrality.h"

namespace {

// Changes the stored harmonic amplitudes of a note body in place, frame by frame. Each applier
// first checks that it may run, then lets EffectWalkFrames hand it the effect's values for a
// frame, turns them into a level or cutoff, and scales or clears amplitudes. Gate, compression and
// note filtering apply one gain to a whole frame, the pass filters judge each layer by its
// frequency, and the background and foreground effects judge each harmonic by its sum. Apart from
// the pass filters, the appliers leave a body alone unless it is a render body. The ApplyEntry
// functions at the end unpack the pass state into these calls.
constexpr uint32_t kLowPass = 10;
constexpr uint32_t kHighPass = 11;
constexpr uint32_t kFilterBackground = 48;
constexpr uint32_t kLimitForeground = 49;
constexpr double kFullAmplitude = 32767.0;
// Levels at or below this many dB count as silence.
constexpr float kSilentDecibels = -193.0f;
// Compression's knee lies this many dB under its threshold; a ratio value at its maximum limits.
constexpr float kCompressionKneeDecibels = 3.0f;
constexpr double kCompressionLimitRatio = 20.0;
// The gate's fade-in after it opens, in seconds.
constexpr double kGateAttackSeconds = 0.035;
// Filter Background's level sits this far below full scale at a value of 0 dB, Limit Foreground's this
// far below at 0, and Filter Notes' threshold this far.
constexpr float kBackgroundFloor = 80.0f;
constexpr float kForegroundCeiling = 30.0f;
constexpr float kFilterNotesFloor = 51.0f;

bool AppliersRun(const DLNoteData* body, const EffectEntry* entry) {
    return body != nullptr && entry != nullptr && EffectEntryIsActive(entry);
}

bool IsRenderBody(const DLNoteData* body) { return (body->flags & kNoteDataRefreshRender) != 0; }

// The sum of every layer of every harmonic at frame f.
double FrameSum(DLNoteData* body, int32_t f) {
    // Amplitudes lie layer after layer, one row of frames each: with 100 frames, layer 2 at frame
    // 5 is element 205.
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    double sum = 0.0;
    EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
        sum += harmonic.amplitude[l * frames + static_cast<size_t>(f)];
    });
    return sum;
}

// The sum of the layers of harmonic k at frame f.
double HarmonicSum(const DLNoteData* body, uint32_t k, int32_t f) {
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    const DLHarmonicData* harmonic = body->harmonics[k];
    double sum = 0.0;
    for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += harmonic->amplitude[l * frames + static_cast<size_t>(f)];
    return sum;
}

// Calls visit(harmonic, k) for every harmonic with at least one layer.
template <typename Visit>
void ForEachHarmonic(DLNoteData* body, Visit visit) {
    for (uint32_t k = 0; k < body->harmonicCount && k < kMaxHarmonics; ++k) {
        if (body->harmonics[k] == nullptr || body->layerCounts[k] == 0) continue;
        visit(*body->harmonics[k], k);
    }
}

// Adding 0.5 before truncating rounds to the nearest step: 100 at a gain of 0.375 gives 38. The
// cap comes before the cast to 16 bits, and the gain must not be negative.
void ScaleFrame(DLNoteData* body, int32_t f, double gain) {
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
        uint16_t& amplitude = harmonic.amplitude[l * frames + static_cast<size_t>(f)];
        amplitude = static_cast<uint16_t>(std::trunc(std::min(kFullAmplitude, amplitude * gain + 0.5)));
    });
}

int32_t SecondsToFrames(const DLNoteData* body, double seconds) {
    // Guards the division below; a body without a usable time step gets 0 frames. With a step of
    // 0.005 s, the 0.035 s attack becomes 7 frames.
    if (body->timeStep <= 0.0f) return 0;
    return static_cast<int32_t>(std::lround(seconds / static_cast<double>(body->timeStep)));
}

}  // namespace

float DecibelsToAmplitude(float decibels) {
    if (decibels <= kSilentDecibels) return 0.0f;
    // 0 dB gives 32767 and -20 dB gives 3276.7.
    return static_cast<float>(kFullAmplitude * std::pow(10.0, static_cast<double>(decibels) / 20.0));
}

float PassFilterCutoff(uint32_t type, float value) {
    if (value == 0.0f) return 0.0f;
    // Falls on a logarithmic curve from near 10000 at small values to 20 at 100; a value of 50
    // gives about 2611.
    if (type == kLowPass) return 10000.0f - 9980.0f * std::log10(1.0f + 9.0f * value / 100.0f);
    // Rises on an exponential curve from near 20 at small values to 10000 at 100; a value of 50
    // gives about 2418.
    if (type == kHighPass) return 20.0f + 9980.0f * (std::pow(10.0f, value / 100.0f) - 1.0f) / 9.0f;
    return 0.0f;
}

// A background value of 0 gives level 0, which no sum can fall below, so nothing fades. A value of
// 40 gives -40 dB, about 328; a foreground value of 10 gives the same level.
float BackgroundForegroundLevel(uint32_t type, float value) {
    // Limit Foreground at 0 is its mildest cap, 30 dB below full scale; a level of 0 there would
    // silence every harmonic.
    if (type == kFilterBackground) return value == 0.0f ? 0.0f : DecibelsToAmplitude(value - kBackgroundFloor);
    if (type == kLimitForeground) return DecibelsToAmplitude(-kForegroundCeiling - value);
    return 0.0f;
}

// Runs as a small state machine: closed while onset is negative, open while only onset is set,
// releasing once releaseStart is set too. That state passes from frame to frame, so the walk uses
// a step of 1 whatever step the pass has.
void GateApply(DLNoteData* body, const EffectEntry* entry, float offset) {
    if (!AppliersRun(body, entry) || !IsRenderBody(body)) return;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t attack = SecondsToFrames(body, kGateAttackSeconds);
    int32_t onset = -1;
    int32_t releaseStart = -1;
    double held = 0.0;
    double previous = 0.0;
    EffectWalkFrames(body, entry, 0, frames, 1, offset, 2, 0, [&](int32_t f, const float* values) {
        const double threshold = DecibelsToAmplitude(-values[0]);
        const int32_t release = SecondsToFrames(body, std::min(1.0f, std::max(0.0f, values[1])));
        const double sum = FrameSum(body, f);
        // Opens from closed, and reopens during a release, only when the sum is strictly above the
        // threshold; once open, a sum equal to the threshold keeps it open.
        if ((onset < 0 || releaseStart >= 0) && sum > threshold) {
            onset = f;
            releaseStart = -1;
            held = sum;
        }
        bool hasTarget = true;
        double target = 0.0;
        if (onset >= 0) {
            if (releaseStart < 0) {
                if (sum >= threshold) {
                    // Remembers the last level at or above the threshold, which is where the
                    // release fade starts from.
                    held = sum;
                } else {
                    releaseStart = f;
                }
            }
            if (releaseStart >= 0) {
                // With a release of 0 frames this holds on the very frame the release starts, so
                // the gate closes at once with target 0.
                if (f >= releaseStart + release) {
                    onset = -1;
                    releaseStart = -1;
                } else {
                    // The + 1 terms keep the fade strictly between full and silent: a release of 3
                    // frames gives 0.75, 0.5 and 0.25 of held, then the gate closes.
                    target = held * (1.0 - static_cast<double>(f - releaseStart + 1) / (release + 1));
                }
            } else if (f < onset + attack) {
                // Takes the larger of the ramp and the previous output, so reopening in
                // mid-release does not dip first. With an attack of 7 frames the ramp starts at
                // 1/8 of the sum.
                target = std::max(previous, sum * static_cast<double>(f - onset + 1) / (attack + 1));
            } else {
                hasTarget = false;
            }
        }
        // The gate only lowers a frame. As target is never negative, target < sum also means the
        // sum is above 0, which makes the division valid.
        if (hasTarget && target < sum) {
            ScaleFrame(body, f, target / sum);
            previous = target;
        } else {
            previous = sum;
        }
    });
}

void CompressionApply(DLNoteData* body, const EffectEntry* entry, float offset) {
    if (!AppliersRun(body, entry) || !IsRenderBody(body)) return;
    const int32_t frames = NoteDataFrameCount(body);
    bool compressing = false;
    EffectWalkFrames(body, entry, 0, frames, 1, offset, 2, 0, [&](int32_t f, const float* values) {
        const float thresholdDecibels = -values[0];
        const double threshold = DecibelsToAmplitude(thresholdDecibels);
        const double knee = DecibelsToAmplitude(thresholdDecibels - kCompressionKneeDecibels);
        // Rounds the setting to the nearest half: 3.3 becomes 3.5, for a ratio of 4.5.
        const double half = std::round(2.0 * values[1]) / 2.0;
        const bool limiting = half >= kCompressionLimitRatio;
        const double ratio = half + 1.0;
        const double sum = FrameSum(body, f);
        if (sum < knee) {
            compressing = false;
            // Leaves only this frame's callback; the walk goes on with the next frame.
            return;
        }
        if (!compressing && sum <= threshold) return;
        // The excess over the threshold, in dB, divided by the ratio.
        const double target =
            limiting || sum <= threshold
                ? threshold
                : DecibelsToAmplitude(static_cast<float>(
                      thresholdDecibels + (AmplitudeToDecibels(static_cast<float>(sum)) - thresholdDecibels) / ratio));
        // A sum at or below the threshold has the threshold as its target, so the quotient is at
        // least 1 and the frame keeps its level.
        if (target / sum < 1.0) ScaleFrame(body, f, target / sum);
        compressing = true;
    });
}

// Unlike the other appliers here, this one accepts any body, not just a render body, and works on
// the frame range it is given.
void PassFilterApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                     float offset) {
    if (!AppliersRun(body, entry)) return;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    const size_t pitchFrames = static_cast<size_t>(NoteDataPitchFrameCount(body));
    const bool percussion = NoteDataIsPercussion(body);
    const uint32_t type = EffectKeyType(entry->key);
    const bool lowPass = type == kLowPass;
    EffectWalkFrames(body, entry, first, end, step, offset, 1, 0, [&](int32_t f, const float* values) {
        const float cutoff = PassFilterCutoff(type, values[0]);
        // A percussion body is read at the first pitch frame of each layer's row, whatever f is;
        // other bodies have their frequency read at f.
        const size_t at = percussion ? 0 : static_cast<size_t>(f);
        EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
            const float frequency = harmonic.frequency[l * pitchFrames + at];
            // A hard cut with no slope: a layer exactly at the cutoff is kept, one just past it is
            // silenced for this frame.
            if (lowPass ? frequency > cutoff : frequency < cutoff) {
                harmonic.amplitude[l * frames + static_cast<size_t>(f)] = 0;
            }
        });
    });
}

void BackgroundForegroundApply(DLNoteData* body, const EffectEntry* entry, int32_t step, float offset) {
    if (!AppliersRun(body, entry) || !IsRenderBody(body)) return;
    const int32_t frames = NoteDataFrameCount(body);
    const size_t rows = static_cast<size_t>(frames);
    const uint32_t type = EffectKeyType(entry->key);
    const bool background = type == kFilterBackground;
    EffectWalkFrames(body, entry, 0, frames, step, offset, 1, 0, [&](int32_t f, const float* values) {
        const double level = BackgroundForegroundLevel(type, values[0]);
        ForEachHarmonic(body, [&](DLHarmonicData& harmonic, uint32_t k) {
            // Summed before the layer loop changes anything, so all layers of the harmonic get the
            // same gain.
            const double sum = HarmonicSum(body, k, f);
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                uint16_t& amplitude = harmonic.amplitude[l * rows + static_cast<size_t>(f)];
                if (background && sum < level) {
                    // Fades linearly between the level and half of it: with a level of 1000, a sum
                    // of 750 is halved and a sum of 500 or less goes silent.
                    const double gain = std::max(0.0, (sum - level / 2.0) / (level / 2.0));
                    amplitude = static_cast<uint16_t>(std::trunc(amplitude * gain));
                } else if (!background && sum > level) {
                    // Scales the layers so that they add up to about the level and keep their
                    // proportions: level 1000, sum 2000 and amplitude 500 give 250.
                    amplitude = static_cast<uint16_t>(std::trunc(level * amplitude / sum + 0.5));
                }
            }
        });
    });
    // The clean-up below compares neighbouring frames, so it runs only when the fade was walked
    // with a step of 1.
    if (!background || step > 1) return;
    // A frame that sounds alone between two silent ones is a blip the fade left behind.
    ForEachHarmonic(body, [&](DLHarmonicData& harmonic, uint32_t k) {
        // Leaves out the first and last frame, so f - 1 and f + 1 both exist. No effect values are
        // requested; the walk only supplies the frames.
        EffectWalkFrames(body, entry, 1, frames - 1, 1, offset, 0, 0, [&](int32_t f, const float*) {
            // Amplitudes are whole numbers, so a sum below 1 means that every layer is 0 there.
            if (HarmonicSum(body, k, f) > 0.0 && HarmonicSum(body, k, f - 1) < 1.0 && HarmonicSum(body, k, f + 1) < 1.0) {
                for (uint32_t l = 0; l < body->layerCounts[k]; ++l) harmonic.amplitude[l * rows + static_cast<size_t>(f)] = 0;
            }
        });
    });
}

void FilterNotesApply(DLNoteData* body, const EffectEntry* entry, int32_t step, float offset) {
    if (!AppliersRun(body, entry) || !IsRenderBody(body)) return;
    const int32_t frames = NoteDataFrameCount(body);
    // Measured once before the walk, so frames silenced along the way cannot shift the mean that
    // later frames are compared with.
    const float mean = NoteDataMeanValue(body, -1, -1, nullptr, 0.0f);
    const bool enveloped = EffectSlotsHaveEnvelope(entry, 1);
    EffectWalkFrames(body, entry, 0, frames, step, offset, 1, 0, [&](int32_t f, const float* values) {
        // A value of 31 gives -20 dB, a threshold of 3276.7. The whole note's mean is held against
        // it, so a frame's own loudness plays no part.
        const float threshold = DecibelsToAmplitude(values[0] - kFilterNotesFloor);
        if (enveloped ? threshold > mean : mean < threshold) ScaleFrame(body, f, 0.0);
    });
}

// Passes on only the note start as the walk's offset; state must not be null.
void GateApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    GateApply(body, entry, state->noteStart);
}

void CompressionApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    CompressionApply(body, entry, state->noteStart);
}

// The one wrapper that forwards the pass's frame range as well as its step.
void PassFilterApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    PassFilterApply(body, entry, state->firstFrame, state->endFrame, state->frameStep, state->noteStart);
}

// A frame step above 1 also switches off the removal of lone sounding frames.
void BackgroundForegroundApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    BackgroundForegroundApply(body, entry, state->frameStep, state->noteStart);
}

void FilterNotesApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    FilterNotesApply(body, entry, state->frameStep, state->noteStart);
}
