// Vibrato and Slide Pitch (see pitch_curve_appliers.h). No state.
#include "render/effects/pitch_curve_appliers.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_frame_walk.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/pitch_appliers.h"

namespace {

// The effect type for which the loudness weighting is done and VibratoPitch is chosen;
// PitchCurveApplyEntry gives other types SlidePitch.
constexpr uint32_t kVibrato = 1;
// Depth in semitones that VibratoPitch puts in place of 0.
constexpr double kDefaultDepth = 0.15;
constexpr double kDefaultRate = 7.0;
// The vibrato's centre sits this fraction of its depth flat.
constexpr double kFlatCentre = 3.75;
// The summed level at which a vibrato takes its full depth.
constexpr double kFullDepthLevel = 4096.0;
constexpr double kTwoPi = 6.283185307179586;

// The time step the vibrato's loudness window is measured in: the current track's, else the body's.
double WindowTimeStep(const DLNoteData* body) {
    // The track index is checked before the table is read, and a track without a positive time
    // step falls back to the body's.
    const int32_t track = DLResolveTrack(-1);
    if (track >= 0 && DLTracks[track].timeStep > 0.0) return DLTracks[track].timeStep;
    return body->timeStep;
}

// Adds up one frame's amplitude over every layer the walk visits, using the same layer-by-layer
// indexing as the phases.
double FrameSum(DLNoteData* body, int32_t f) {
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    double sum = 0.0;
    EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
        sum += harmonic.amplitude[l * frames + static_cast<size_t>(f)];
    });
    return sum;
}

}  // namespace

// The duration is unnamed because only the shared signature requires it. At depth 0.15 the centre
// is 0.15 / 3.75 = 0.04 semitones flat, so the pitch swings between -0.19 and +0.11 semitones.
double VibratoPitch(double elapsed, double, double pitch, double depth, double rate) {
    if (depth == 0.0) depth = kDefaultDepth;
    if (rate == 0.0) rate = kDefaultRate;
    return pitch * std::exp2((depth * std::sin(kTwoPi * rate * elapsed) - depth / kFlatCentre) / 12.0);
}

// The default slope climbs 2 semitones over the whole note, for example 0.5 per second in a 4 s
// note. The duration test guards the division.
double SlidePitch(double elapsed, double duration, double pitch, double slope, double) {
    if (slope == 0.0 && duration > 0.0) slope = 2.0 / duration;
    return pitch * std::exp2(slope * elapsed / 12.0);
}

bool PitchCurveApply(DLNoteData* body, const EffectEntry* entry, PitchCurveFunction function, int32_t mode,
                     int32_t first, int32_t end, int32_t step, float offset) {
    if (body == nullptr || entry == nullptr || function == nullptr || body->pitch == nullptr) return false;
    if (!EffectEntryIsActive(entry)) return false;
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t pitchFrames = NoteDataIsPercussion(body) ? 1 : frames;
    const bool vibrato = EffectKeyType(entry->key) == kVibrato;
    int32_t window = 0;
    if (vibrato) {
        // A rate of 0 runs the oscillator at its default rate, and the window follows it.
        float constants[kEffectValueSlotLimit] = {};
        // The rate is read once, before the walk, so the window keeps one width for the whole note
        // even if the rate has an envelope.
        EffectWalkValues(entry, false, true, 0.0f, constants);
        const double rate = constants[1] > 0.0f ? constants[1] : kDefaultRate;
        // A quarter period in frames, rounded, and at least 1. At 5 Hz with 0.01 s steps this is
        // 0.05 / 0.01 = 5 frames to each side.
        window = std::max(1, static_cast<int32_t>(std::trunc(0.25 / rate / WindowTimeStep(body) + 0.5)));
    }
    // Starting from the entry's start makes the bend begin at phase or slope zero there, even in
    // the middle of a note.
    const double origin = entry->end > 0.0f ? entry->start : offset;
    const double duration = static_cast<double>(body->timeStep) * frames;
    bool written = false;
    EffectWalkFrames(body, entry, first, std::min(end, pitchFrames), step, offset, kEffectValueSlotLimit,
                     kEffectWalkEveryFrame, [&](int32_t f, const float* values) {
                         const double pitch = body->pitch[f];
                         // A first value of 0 means no bend at this frame. It is tested here
                         // because the pitch functions would replace 0 with their defaults.
                         if (values[0] == 0.0f || pitch == 0.0) return;
                         double weight = 1.0;
                         if (vibrato) {
                             // The window is clipped to the body, not to the range being walked,
                             // so a partial pass weighs a frame as a full pass does.
                             const int32_t from = std::max(0, f - window);
                             const int32_t to = std::min(frames - 1, f + window);
                             double sum = 0.0;
                             for (int32_t g = from; g <= to; ++g) sum += FrameSum(body, g);
                             // The divisor stays at the full window width, which softens the
                             // vibrato near the note's ends. With window 5, frame 0 sums 6 of 11
                             // frames, so a steady level of 4096 gives a weight of about 0.55.
                             weight = std::min(1.0, sum / (2 * window + 1) / kFullDepthLevel);
                         }
                         const double elapsed = EffectFrameTime(body, f, offset) - origin;
                         // Only the first value is weighted, so loudness changes the vibrato's
                         // depth and not its rate. For the slide the weight stays 1.
                         const double bent = function(elapsed, duration, pitch, values[0] * weight, values[1]);
                         SetTargetPitch(body, f, mode,
                                        static_cast<float>(std::clamp(bent, static_cast<double>(kEffectLowestPitchHz),
                                                                      static_cast<double>(kEffectHighestPitchHz))));
                         written = true;
                     });
    return written;
}

// Leaving early when nothing was written keeps the flags as earlier effects set them.
void PitchCurveApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    const PitchCurveFunction function = EffectKeyType(entry->key) == kVibrato ? VibratoPitch : SlidePitch;
    if (!PitchCurveApply(body, entry, function, state->mode, state->firstFrame, state->endFrame, state->frameStep,
                         state->noteStart)) {
        return;
    }
    state->changed = true;
    state->pitchMoved = true;
}
