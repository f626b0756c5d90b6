// The frame-moving appliers (see frame_move_appliers.h). No state.
#include "render/effects/frame_move_appliers.h"

#include <algorithm>
#include <cmath>

#include "document/effect_type_constants.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "render/bar_tables.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_frame_walk.h"
#include "document/effects/effect_neutrality.h"

namespace {

// The voice delay's note values count down from one beat at this slot value.
constexpr uint32_t kVoiceDelayType = 24;

bool AppliersRun(const DLNoteData* body, const EffectEntry* entry) {
    return body != nullptr && entry != nullptr && EffectEntryIsActive(entry);
}

// The entry's values at time t: evaluated there when one of its slots has an envelope, else the constants.
void ValuesAt(const EffectEntry* entry, float t, float* values) {
    EffectWalkValues(entry, EffectSlotsHaveEnvelope(entry, kEffectValueSlotLimit), true, t, values);
}

// A length in seconds as whole frames (halves away from zero), held to [0, frames].
int32_t FramesOf(double seconds, float timeStep, int32_t frames) {
    // The negated comparison also turns away a NaN time step, as the one below does for a NaN
    // length. Callers take 0 as nothing to do.
    if (!(timeStep > 0.0f)) return 0;
    const double n = std::round(seconds / timeStep);
    if (!(n > 0.0)) return 0;
    // Compared as a double before the cast, so a huge length cannot overflow the integer. 0.25 s
    // at 0.01 s per frame is 25 frames, or 20 in a body of 20.
    return n >= frames ? frames : static_cast<int32_t>(n);
}

// Frame `to` takes the data of frame `from`. A percussion body keeps its one pitch and its one
// frequency per layer: those arrays have no per-frame entries to move.
void CopyFrame(DLNoteData* body, int32_t from, int32_t to) {
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    const bool pitched = !NoteDataIsPercussion(body);
    if (pitched) {
        if (body->pitch != nullptr) body->pitch[to] = body->pitch[from];
        if (body->formant != nullptr) body->formant[to] = body->formant[from];
    }
    // Outside the pitched test, because this array has an entry per frame in percussion bodies
    // too.
    if (body->stepArray != nullptr) body->stepArray[to] = body->stepArray[from];
    EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
        // Layers lie one after another, each a full run of frames: with 100 frames, frame 7 of
        // layer 2 is at 207.
        const size_t row = l * frames;
        harmonic.amplitude[row + to] = harmonic.amplitude[row + from];
        harmonic.phase[row + to] = harmonic.phase[row + from];
        harmonic.pan[row + to] = harmonic.pan[row + from];
        if (pitched) harmonic.frequency[row + to] = harmonic.frequency[row + from];
    });
}

void SilenceFrame(DLNoteData* body, int32_t f) {
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    // Only the amplitude is cleared; phase, pan and frequency keep their values.
    EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) { harmonic.amplitude[l * frames + f] = 0; });
}

// Mixes x and y of a frame pair by a (0 keeps, 1 swaps) into whole numbers rounded by + 0.5.
template <typename T>
void MixRounded(T& x, T& y, double a) {
    // Both results are computed before either is stored, since each needs both old values. For 100
    // and 20 with a = 0.25 they are 80 and 40.
    const double nx = (1.0 - a) * x + a * y;
    const double ny = a * x + (1.0 - a) * y;
    x = static_cast<T>(std::trunc(nx + 0.5));
    y = static_cast<T>(std::trunc(ny + 0.5));
}

void MixFloats(float& x, float& y, double a) {
    const double nx = (1.0 - a) * x + a * y;
    const double ny = a * x + (1.0 - a) * y;
    x = static_cast<float>(nx);
    y = static_cast<float>(ny);
}

void MixPans(int16_t& x, int16_t& y, double a) {
    const double nx = (1.0 - a) * x + a * y;
    const double ny = a * x + (1.0 - a) * y;
    // Pans are signed, so halves go away from zero on both sides: -2.5 becomes -3 as 2.5 becomes
    // 3, where truncating after + 0.5 would give -2.
    x = static_cast<int16_t>(std::round(nx));
    y = static_cast<int16_t>(std::round(ny));
}

// Mixes frames i and j of the body by a.
void MixFramePair(DLNoteData* body, int32_t i, int32_t j, double a) {
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    const bool pitched = !NoteDataIsPercussion(body);
    if (pitched) {
        if (body->pitch != nullptr) MixFloats(body->pitch[i], body->pitch[j], a);
        if (body->formant != nullptr) MixFloats(body->formant[i], body->formant[j], a);
    }
    EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
        const size_t row = l * frames;
        MixRounded(harmonic.phase[row + i], harmonic.phase[row + j], a);
        MixRounded(harmonic.amplitude[row + i], harmonic.amplitude[row + j], a);
        MixPans(harmonic.pan[row + i], harmonic.pan[row + j], a);
        if (pitched) MixFloats(harmonic.frequency[row + i], harmonic.frequency[row + j], a);
    });
}

}  // namespace

void ClipStartApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                    float offset) {
    if (!AppliersRun(body, entry)) return;
    const int32_t frames = NoteDataFrameCount(body);
    float values[kEffectValueSlotLimit] = {};
    // Read once, at the first frame's time, so that the whole range moves by the same n even under
    // an envelope.
    ValuesAt(entry, EffectFrameTime(body, first, offset), values);
    const int32_t n = FramesOf(values[0], body->timeStep, frames);
    if (n == 0) return;
    step = std::max(step, 1);

    // Ending at frames - n keeps the source f + n inside the body. Going upwards, each source is
    // read before it is overwritten.
    EffectWalkFrames(body, entry, first, std::min(end, frames - n), step, offset, 0, 0,
                     [&](int32_t f, const float*) { CopyFrame(body, f + n, f); });
    // Silencing comes after the copy, which still needs these frames as sources. With 100 frames,
    // n = 30 and step 1, frames 0 to 69 take 30 to 99, then 70 to 99 fall silent.
    const int32_t silentFrom = std::max(first, (frames - n) / (step * step));
    EffectWalkFrames(body, entry, silentFrom, end, step, offset, 0, 0,
                     [&](int32_t f, const float*) { SilenceFrame(body, f); });
}

void VoiceDelayApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                     float offset) {
    if (!AppliersRun(body, entry)) return;
    const DLTrack* record = DLTrackRecord(-1);
    // The numerator divides the bar below, so a track without a metre ends here.
    if (record == nullptr || record->timeSigNumerator < 1) return;
    const int32_t frames = NoteDataFrameCount(body);
    float values[kEffectValueSlotLimit] = {};
    ValuesAt(entry, EffectFrameTime(body, first, offset), values);
    const int32_t noteValue = static_cast<int32_t>(std::trunc(values[0] + 0.5f));
    const int32_t count = static_cast<int32_t>(std::round(values[1]));
    if (noteValue < 1 || count < 1) return;
    // One bar length, taken at the middle of the body, serves the whole note even if the tempo
    // changes within it.
    const double bar = DLTrackBarDurationAt(-1, offset + body->timeStep * static_cast<float>(frames) * 0.5f);
    const int32_t slowest = static_cast<int32_t>(DLEffectParamMaximum(kVoiceDelayType, 0));
    // With a 2 s bar in 4 beats and count 1, the slowest note value gives 0.5 s and the next one
    // down 0.25 s. A bar length of 0 gives no delay, and n = 0 returns below.
    const double delay = count * bar / (record->timeSigNumerator * std::exp2(slowest - noteValue));
    const int32_t n = FramesOf(delay, body->timeStep, frames);
    if (n == 0) return;

    step = std::max(step, 1);
    // The loop below indexes the body directly, so the range has to be held to it here.
    first = std::max(first, 0);
    end = std::min(end, frames);
    // Starting no lower than n keeps the source f - n from going negative. When n equals the frame
    // count nothing is copied and the range only falls silent.
    const int32_t lowest = std::max(first, n);
    // Runs downwards because data moves to later frames: going up, a frame would be read after it
    // had been overwritten. With 100 frames, n = 30 and step 1, frames 99 to 30 take 69 to 0.
    for (int32_t f = (end - 1) / (step * step); f >= lowest; f -= step) {
        const EffectFrameTest test = EffectFrameTestAt(entry, EffectFrameTime(body, f, offset));
        // Walking down, frames past the entry's end come first and are passed over; a frame before its
        // start ends the walk.
        if (test == EffectFrameTest::kStop) continue;
        if (test == EffectFrameTest::kSkip) break;
        CopyFrame(body, f - n, f);
    }
    // The first n frames have no source of their own. They are silenced last because the copy
    // reads from them.
    EffectWalkFrames(body, entry, first, std::min(end, n), step, offset, 0, 0,
                     [&](int32_t f, const float*) { SilenceFrame(body, f); });
}

bool ReverseApply(DLNoteData* body, const EffectEntry* entry, float offset) {
    if (!AppliersRun(body, entry) || (body->flags & kNoteDataRefreshRender) == 0) return false;
    const int32_t frames = NoteDataFrameCount(body);
    float values[kEffectValueSlotLimit] = {};
    ValuesAt(entry, offset, values);
    const double a = std::clamp(values[0] / 100.0, 0.0, 1.0);
    bool mixed = false;
    // Half the frames suffice, as each step changes both partners; going on would mix every pair
    // twice. Of 5 frames, 0 pairs with 4 and 1 with 3, and frame 2 stays.
    for (int32_t i = 0; i < frames / 2; ++i) {
        // Only the earlier frame's time is tested; its mirror frame changes with it, even if that
        // one lies outside the entry's limits.
        const EffectFrameTest test = EffectFrameTestAt(entry, EffectFrameTime(body, i, offset));
        if (test == EffectFrameTest::kStop) break;
        if (test == EffectFrameTest::kSkip) continue;
        MixFramePair(body, i, frames - 1 - i, a);
        mixed = true;
    }
    return mixed;
}

void ClipStartApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    ClipStartApply(body, entry, state->firstFrame, state->endFrame, state->frameStep, state->noteStart);
}

// The track argument is ignored: bars and metre come from the current track.
void VoiceDelayApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    VoiceDelayApply(body, entry, state->firstFrame, state->endFrame, state->frameStep, state->noteStart);
}

void ReverseApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    // The flag is only raised, never cleared, so a change noted earlier in the pass is kept.
    if (ReverseApply(body, entry, state->noteStart)) state->changed = true;
}
