// The pitch quantizer (see pitch_quantizer.h). No state.
#include "render/effects/pitch_quantizer.h"

#include <algorithm>
#include <cmath>

#include "document/timing/musical_scales.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_frame_walk.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/pitch_appliers.h"
#include "render/effects/segmenting_quantizer.h"

namespace {

// Pulls the target pitch of a note's frames towards the pitches of the scale in force.
// PitchQuantizeApply first turns away bodies and entries it must not touch, then works out what
// holds for the whole note (a snapped target or a transposition), and only then walks the frames,
// writing each result through SetTargetPitch. Stronger scale corrections leave that path early and
// go to SegmentingQuantizeApply. PitchQuantizeApplyEntry feeds the routine from the pass state and
// records there that pitch has moved.
constexpr uint32_t kQuantizePitch = 2;
constexpr uint32_t kFlattenPitch = 4;
constexpr double kReferenceHz = 440.0;
// Pitch To Scale from this value (percent) on follows the line stretch by stretch.
constexpr float kSegmentingFrom = 2.0f;
// Flatten Pitch leaves frames at or below this pitch (Hz) alone.
constexpr float kFlattenLowestHz = 10.0f;
// An interval (in log frequency) this small is not worth a transposition.
constexpr double kSmallestTransposition = 0.001;

// Turns a percentage into a fraction: 25 gives 0.25, 150 gives 1 and -20 gives 0, so a blend never
// overshoots its target.
float ClampedAmount(float value) { return std::clamp(value / 100.0f, 0.0f, 1.0f); }

float NoteRange(double hz) {
    return static_cast<float>(
        std::clamp(hz, static_cast<double>(kEffectLowestPitchHz), static_cast<double>(kEffectHighestPitchHz)));
}

}  // namespace

bool EffectListHasPaletteSound(const EffectEntry* entries, uint32_t count) {
    if (entries == nullptr) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // The type is tested first, so the palette is asked only about sound entries.
        if (EffectKeyType(entries[i].key) == kEffectTypeSound && EffectServiceSoundFromPaletteFep(entries[i].key)) {
            return true;
        }
    }
    return false;
}

bool PitchQuantizeApply(DLNoteData* body, int32_t track, const EffectEntry* entry, const DLNote* note, int32_t mode,
                        int32_t first, int32_t end, int32_t step, float offset) {
    if (body == nullptr || entry == nullptr || body->pitch == nullptr) return false;
    if (NoteDataIsPercussion(body) || (body->flags & kNoteDataShiftFrequencies) != 0) return false;
    if (!EffectEntryIsActive(entry)) return false;
    float constants[kEffectValueSlotLimit] = {};
    EffectWalkValues(entry, false, true, 0.0f, constants);
    // This amount decides whether the entry runs and is handed to the segmenting quantizer; the
    // frame walk below works out its own from the values at each frame.
    const float amount = ClampedAmount(constants[0]);
    if (amount == 0.0f) return false;
    const int32_t resolved = DLResolveTrack(track);
    if (resolved < 0) return false;
    const uint32_t type = EffectKeyType(entry->key);
    const bool scaleCorrection = type == kEffectPitchToScale || type == kEffectScaleCorrection;
    // Only Pitch To Scale gives way to a palette sound; the render-time scale correction carries
    // on.
    if (type == kEffectPitchToScale && EffectListHasPaletteSound(body->effects, body->effectCount)) return false;
    // The threshold is compared with the raw percentage, not the clamped fraction: 2 goes to the
    // segmenting quantizer with an amount of 0.02, while 1.9 stays here.
    if (scaleCorrection && constants[0] >= kSegmentingFrom) {
        return SegmentingQuantizeApply(body, resolved, entry, amount, type == kEffectScaleCorrection, mode, first, end,
                                       step, offset);
    }
    const uint16_t layerId = body->layerBlock[0].layerId;
    uint8_t mask[12] = {};

    // The note's pitch number snapped to the scale at the note's start.
    double notePitch = 0.0;
    double target = 0.0;
    double transposition = 0.0;
    bool perFrameQuantize = type == kQuantizePitch;
    if (type != kQuantizePitch) {
        notePitch = ExpandCentre(body, note);
        // Written as a negated test so that a NaN is refused along with zero and negative pitch
        // numbers.
        if (!(notePitch > 0.0)) return false;
        EffectServiceScaleMaskAtTime(mask, resolved, layerId, offset);
        target = SnapPitchToScale(mask, static_cast<float>(notePitch));
        if (scaleCorrection) {
            // The interval is a difference of natural logs, so it stands for a frequency ratio:
            // from 430 to 440 Hz it is about 0.023.
            transposition = std::log(DLPitchToFrequency(target, kReferenceHz)) -
                            std::log(DLPitchToFrequency(notePitch, kReferenceHz));
            // An exact zero leaves nothing to transpose, so the frames are quantized one by one
            // instead; a tiny interval other than zero ends the call with no frame written.
            if (transposition == 0.0) {
                perFrameQuantize = true;
            } else if (std::fabs(transposition) <= kSmallestTransposition) {
                return false;
            }
        }
    }

    bool written = false;
    EffectWalkFrames(body, entry, first, end, step, offset, 1, 0, [&](int32_t f, const float* values) {
        const float hz = body->pitch[f];
        if (!(hz > 0.0f)) return;
        const double a = ClampedAmount(values[0]);
        const double p = DLFrequencyToPitch(hz, kReferenceHz);
        double moved = 0.0;
        if (perFrameQuantize) {
            // The mask is fetched again for each frame, because the scale in force can change
            // while the note sounds.
            EffectServiceScaleMaskAtTime(mask, resolved, layerId, EffectFrameTime(body, f, offset));
            const double q = SnapPitchToScale(mask, static_cast<float>(p));
            // The blend is made in pitch numbers, not in Hz: p = 61, q = 60 and a = 0.25 give
            // 60.75.
            moved = DLPitchToFrequency((1.0 - a) * p + a * q, kReferenceHz);
        } else if (type == kFlattenPitch) {
            if (!(hz > kFlattenLowestHz)) return;
            moved = DLPitchToFrequency(values[0] == 1.0f ? target : a * target + (1.0 - a) * p, kReferenceHz);
        } else {
            // Adding in log frequency multiplies each frame by the same ratio while the amount is
            // constant, so the shape of the contour survives. With an interval of 0.023 and a =
            // 0.01, 430 Hz becomes about 430.1 Hz.
            moved = std::exp(transposition * a + std::log(static_cast<double>(hz)));
        }
        SetTargetPitch(body, f, mode, NoteRange(moved));
        // Set for each frame that gets past the early returns, without comparing the old pitch
        // with the new one.
        written = true;
    });
    return written;
}

void PitchQuantizeApplyEntry(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state) {
    // When no frame is written, the state's flags keep what earlier entries left in them.
    if (!PitchQuantizeApply(body, track, entry, state->note, state->mode, state->firstFrame, state->endFrame,
                            state->frameStep, state->noteStart)) {
        return;
    }
    state->changed = true;
    state->pitchMoved = true;
    const uint32_t type = EffectKeyType(entry->key);
    if (type == kEffectPitchToScale || type == kEffectScaleCorrection) state->snapped = true;
}
