// The Shift Phase applier (see phase_shift_appliers.h). No state.
#include "render/effects/phase_shift_appliers.h"

#include <cmath>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_frame_walk.h"
#include "document/effects/effect_neutrality.h"

namespace {

// Pi as the single-precision value the snapped turn uses.
constexpr double kHalfTurn = static_cast<double>(3.1415927f);
// Double-precision pi, used only to measure the distance; the snapped result is kHalfTurn.
constexpr double kPi = 3.141592653589793;

}  // namespace

// A value of 3.0 lies 0.142 from pi and becomes a half turn, while 2.9 lies 0.242 away and stays.
// Values near -pi are not snapped.
double PhaseShiftAngle(double value) {
    return std::fabs(value - kPi) <= kPhaseHalfTurnSnap ? kHalfTurn : value;
}

void PhaseShiftApply(DLNoteData* body, const EffectEntry* entry, int32_t first, int32_t end, int32_t step,
                     float offset) {
    if (body == nullptr || entry == nullptr || !EffectEntryIsActive(entry)) return;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    EffectWalkFrames(body, entry, first, end, step, offset, 1, 0, [&](int32_t f, const float* values) {
        const double angle = PhaseShiftAngle(values[0]);
        EffectForEachLayer(body, [&](DLHarmonicData& harmonic, uint32_t l) {
            // Layers are stored one after another, each holding one word per frame, so layer 2 of
            // a 100-frame body has frame 5 at index 205. Both phases share that word and have to
            // be unpacked and packed together.
            uint32_t& packed = harmonic.phase[l * frames + static_cast<size_t>(f)];
            double left = 0.0;
            double right = 0.0;
            DLUnpackPhasePair(packed, &left, &right);
            DLPackPhasePair(&packed, left + angle, right + angle);
        });
    });
}

// The copy gets the same range, step and start as the body, so both are turned on the same frames.
// The changed flag is only read here: turning phases does not raise it.
void PhaseShiftApplyEntry(DLNoteData* body, int32_t, const EffectEntry* entry, EffectPassState* state) {
    PhaseShiftApply(body, entry, state->firstFrame, state->endFrame, state->frameStep, state->noteStart);
    if (!state->changed || body == nullptr || body->preEffectCopy == nullptr) return;
    PhaseShiftApply(body->preEffectCopy, entry, state->firstFrame, state->endFrame, state->frameStep,
                    state->noteStart);
}
