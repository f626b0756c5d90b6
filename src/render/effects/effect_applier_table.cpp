// The applier of each effect type (see effect_applier_table.h): one case per type that has an
// applier.
#include "render/effects/effect_applier_table.h"

#include "render/effects/dynamics_filter_appliers.h"
#include "render/effects/frame_move_appliers.h"
#include "render/effects/level_pan_appliers.h"
#include "render/effects/phase_shift_appliers.h"
#include "render/effects/pitch_appliers.h"
#include "render/effects/pitch_curve_appliers.h"
#include "render/effects/pitch_quantizer.h"
#include "render/effects/repair_appliers.h"
#include "render/effects/reverb_voice_applier.h"
#include "render/effects/time_warp_appliers.h"

// Two switches turn an effect type number into the function that carries the effect out. This one
// serves the types that act on the render body within a pass, and DLEffectWarpApplierFor serves
// the two that change frame durations, whose functions take a note start and return a bool. The
// types listed here are the ones DLEffectDispatchGroup puts in a group other than kNone, so a new
// case needs a group there too, or DLEffectTypeActsInPass keeps answering false for it. Callers
// have to test the result for null before calling it.
EffectApplier DLEffectApplierFor(uint32_t type) {
    switch (type) {
        case 1: return PitchCurveApplyEntry;
        case 2: return PitchQuantizeApplyEntry;
        case 3: return PitchQuantizeApplyEntry;
        case 4: return PitchQuantizeApplyEntry;
        case 5: return PitchCurveApplyEntry;
        case 6: return LevelApplyEntry;
        case 7: return StereoPanApplyEntry;
        case 8: return ReverbVoiceApplyEntry;
        case 9: return DLApplyShiftFormantEntry;
        case 10: return PassFilterApplyEntry;
        case 11: return PassFilterApplyEntry;
        case 13: return ReverseApplyEntry;
        case 15: return DLApplyShiftPitchEntry;
        case 16: return FilterNotesApplyEntry;
        case 21: return DLApplyExpandPitchEntry;
        case 22: return DLApplyInvertPitchEntry;
        case 23: return ClipStartApplyEntry;
        case 24: return VoiceDelayApplyEntry;
        case 27: return GateApplyEntry;
        case 28: return CompressionApplyEntry;
        case 33: return StereoPassApplyEntry;
        case 34: return PhaseShiftApplyEntry;
        case 48: return BackgroundForegroundApplyEntry;
        case 49: return BackgroundForegroundApplyEntry;
        case 50: return RepairApplyEntry;
        case 51: return RepairApplyEntry;
        case 52: return RepairApplyEntry;
        case 53: return RepairApplyEntry;
        case 54: return RepairApplyEntry;
        // Scale correction runs through the same applier as types 2 to 4; the applier receives the
        // entry, so the type can still be read from its key.
        case 61440: return PitchQuantizeApplyEntry;
        default:
            return nullptr;
    }
}

EffectWarpApplier DLEffectWarpApplierFor(uint32_t type) {
    switch (type) {
        case 18: return DLApplyWarpTime;
        case 32: return DLApplyFitToBars;
        default:
            return nullptr;
    }
}
