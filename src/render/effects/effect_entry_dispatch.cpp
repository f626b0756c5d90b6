// The pass of each effect type (see effect_entry_dispatch.h). No state.
#include "render/effects/effect_entry_dispatch.h"

#include "render/effects/effect_application.h"
#include "render/effects/effect_class_tests.h"

EffectDispatchGroup DLEffectDispatchGroup(uint32_t type) {
    switch (type) {
        case 1: case 2: case 3: case 4: case 5: case 8: case 10: case 11: case 13: case 16: case 21: case 22:
        case 27: case 28: case 48: case 49: case kEffectScaleCorrection:
            return EffectDispatchGroup::kAfterSound;
        case 6: case 7: case 9: case 15: case 23: case 24: case 33:
            return EffectDispatchGroup::kBeforeSound;
        case kEffectShiftPhase:
            return EffectDispatchGroup::kPhase;
        default:
            if (type >= kEffectFirstRepair && type <= kEffectLastRepair) return EffectDispatchGroup::kRepair;
            return EffectDispatchGroup::kNone;
    }
}

bool DLEffectTypeActsInPass(uint32_t type, const EffectPassState* state) {
    if (state == nullptr) return false;
    const EffectDispatchGroup group = DLEffectDispatchGroup(type);
    if (group == EffectDispatchGroup::kPhase) return state->phasePass == 1;
    if (state->phasePass != 0) return false;
    switch (group) {
        case EffectDispatchGroup::kBeforeSound:
            return state->soundPass == 0;
        case EffectDispatchGroup::kAfterSound:
            // Without sounds the after-sound types join the before-sound ones, in list order.
            return (state->soundPass == 1) == state->hasSound;
        case EffectDispatchGroup::kRepair:
            // Repairs work on the summed amplitudes once everything else, sounds included, is in the
            // body; a voice without sounds is repaired too.
            return state->soundPass == 1;
        default:
            return false;
    }
}
