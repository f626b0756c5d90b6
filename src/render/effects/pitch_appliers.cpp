// The pitch appliers (see pitch_appliers.h). No state.
#include "render/effects/pitch_appliers.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_frame_pitch.h"
#include "document/notes/note_pitch_estimation.h"
#include "document/notes/note_record.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_frame_walk.h"
#include "document/effects/effect_neutrality.h"
#include "render/note_rendering.h"

namespace {

// Pitch numbers count semitones in MIDI numbering from this reference.
constexpr double kReferenceHz = 440.0;
// Invert Pitch's slot 0 (0 .. 69) names the axis from this pitch number up.
constexpr float kInvertAxisBase = 26.0f;

// Whether a pitch applier may touch the body at all: a pitched body with a target pitch array and an
// active entry.
bool PitchApplierRuns(const DLNoteData* body, const EffectEntry* entry) {
    // The null tests come first because the percussion test and the callers' walks read the body.
    if (body == nullptr || entry == nullptr || body->pitch == nullptr) return false;
    if (NoteDataIsPercussion(body)) return false;
    return EffectEntryIsActive(entry);
}

// The value is clamped as a double and narrowed afterwards, so a very large frequency ends at the
// upper limit before it becomes a float.
float ClampToNoteRange(double hz) {
    return static_cast<float>(
        std::clamp(hz, static_cast<double>(kEffectLowestPitchHz), static_cast<double>(kEffectHighestPitchHz)));
}

// Moves each walked frame's pitch number p to remap(p, values) and writes its frequency, held to the
// note range. Frames without a target pitch have no pitch number and stay.
template <typename Remap>
bool RemapPitchNumbers(DLNoteData* body, const EffectEntry* entry, int32_t mode, int32_t firstFrame, int32_t endFrame,
                       float t0, Remap remap) {
    // Tracked separately from the walk's own result, because a walked frame without pitch is
    // skipped and must not count as written.
    bool written = false;
    EffectWalkFrames(body, entry, firstFrame, endFrame, 1, t0, 1, kEffectWalkUnclamped,
                     [&](int32_t i, const float* values) {
                         const float hz = body->pitch[i];
                         // Written as a negation so that NaN is skipped along with 0 and negative
                         // values, none of which has a logarithm to take a pitch number from.
                         if (!(hz > 0.0f)) return;
                         const double p = DLFrequencyToPitch(hz, kReferenceHz);
                         // The remap works in semitones, where equal steps are equal musical
                         // intervals; the result goes back to Hz before it is clamped.
                         const double moved = remap(p, values);
                         SetTargetPitch(body, i, mode, ClampToNoteRange(DLPitchToFrequency(moved, kReferenceHz)));
                         written = true;
                     });
    return written;
}


// The flags are raised but never lowered, so an applier that wrote nothing leaves what earlier
// effects reported.
void RaisePitchMoved(EffectPassState* state, bool written) {
    if (!written) return;
    state->changed = true;
    state->pitchMoved = true;
}

}  // namespace

// While the body is flagged for a render refresh the note's stored pitch is passed over, and the
// body itself is measured. The stored pitch must also be above 0 to be used.
double ExpandCentre(const DLNoteData* body, const DLNote* note) {
    const bool pending = (body->flags & kNoteDataRefreshRender) != 0;
    if (!pending && note != nullptr && note->part.pitch > 0.0f) return note->part.pitch;
    return NoteDataPitchStatistics(body, 1, -1, -1, false, -1);
}

// The two index bases differ: NoteFrameSetPitch takes a frame number counted from
// body->firstFrame, while the pitch array is indexed relative to the body. Passing i unchanged to
// the first would hit the wrong frame whenever firstFrame is not 0.
void SetTargetPitch(DLNoteData* body, int32_t i, int32_t mode, float hz) {
    if (mode == kRenderModeWindow || mode == kRenderModeJoin) {
        NoteFrameSetPitch(body, body->firstFrame + i, true, hz);
        return;
    }
    body->pitch[i] = hz;
}

// Only the formant array is multiplied: 12 semitones double it and -12 halve it. The target pitch
// stays as it is, although a body without a pitch array is still refused by PitchApplierRuns.
bool DLApplyShiftFormant(DLNoteData* body, const EffectEntry* entry, int32_t firstFrame, int32_t endFrame, float t0) {
    if (!PitchApplierRuns(body, entry) || body->formant == nullptr) return false;
    return EffectWalkFrames(body, entry, firstFrame, endFrame, 1, t0, 1, kEffectWalkUnclamped,
                            [&](int32_t i, const float* values) {
                                body->formant[i] = static_cast<float>(body->formant[i] * std::exp2(values[0] / 12.0));
                            });
}

// Semitones and cents are joined into one exponent: 1 semitone and 50 cents give 2^(1.5 / 12) =
// 1.0905, which takes 440 Hz to about 479.8 Hz. The factor is worked out per frame, as either slot
// may have an envelope.
bool DLApplyShiftPitch(DLNoteData* body, const EffectEntry* entry, int32_t mode, int32_t firstFrame, int32_t endFrame,
                       float t0) {
    if (!PitchApplierRuns(body, entry)) return false;
    return EffectWalkFrames(body, entry, firstFrame, endFrame, 1, t0, 2, kEffectWalkUnclamped,
                            [&](int32_t i, const float* values) {
                                const double factor = std::exp2((values[0] + values[1] / 100.0) / 12.0);
                                SetTargetPitch(body, i, mode, ClampToNoteRange(factor * body->pitch[i]));
                            });
}

bool DLApplyExpandPitch(DLNoteData* body, const EffectEntry* entry, int32_t mode, int32_t firstFrame, int32_t endFrame,
                        const DLNote* note, float t0) {
    if (!PitchApplierRuns(body, entry)) return false;
    // Taken once, before the walk writes any pitch. Computed inside the walk, an estimate from the
    // body could drift as frames are rewritten.
    const double centre = ExpandCentre(body, note);
    // A centre of 0 means no estimate could be made, and the body is left untouched.
    if (!(centre > 0.0)) return false;
    return RemapPitchNumbers(body, entry, mode, firstFrame, endFrame, t0,
                             [centre](double p, const float* values) { return centre + values[0] * (p - centre); });
}

bool DLApplyInvertPitch(DLNoteData* body, const EffectEntry* entry, int32_t mode, int32_t firstFrame, int32_t endFrame,
                        float t0) {
    if (!PitchApplierRuns(body, entry)) return false;
    // Mirrors p about the axis: slot 0 at 34 puts the axis at 60, so 64 becomes 56. The distance
    // from the axis is kept, except where the note range cuts it.
    return RemapPitchNumbers(body, entry, mode, firstFrame, endFrame, t0,
                             [](double p, const float* values) { return 2.0 * (values[0] + kInvertAxisBase) - p; });
}

// The result is dropped on purpose: the target pitch has not moved, so pitchMoved must not be
// raised.
void DLApplyShiftFormantEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    DLApplyShiftFormant(body, entry, state->firstFrame, state->endFrame, state->noteStart);
}

// The applier runs first as an argument, and its result decides whether the flags go up.
void DLApplyShiftPitchEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    RaisePitchMoved(state,
                    DLApplyShiftPitch(body, entry, state->mode, state->firstFrame, state->endFrame, state->noteStart));
}

// Unlike the other entry forms, this one hands on the state's note, which ExpandCentre needs for
// the stored pitch.
void DLApplyExpandPitchEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    RaisePitchMoved(state, DLApplyExpandPitch(body, entry, state->mode, state->firstFrame, state->endFrame, state->note,
                                              state->noteStart));
}

// The axis comes from the entry alone, so no note is passed.
void DLApplyInvertPitchEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    RaisePitchMoved(state,
                    DLApplyInvertPitch(body, entry, state->mode, state->firstFrame, state->endFrame, state->noteStart));
}
