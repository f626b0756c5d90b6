// The effect services (see effect_services.h). Relies on storage/fep_list.h, storage/fep_time_range.h,
// notation/ (the scale in force, snapping to it),
// document/fep_cuts.h, editor/note_view_refresh.h and audio_io/playback/playback_position.h. Main thread;
// the settings are also read by the playback mixer under the render-cache lock.
#include "app/effect_services.h"

#include "audio_io/playback/playback_position.h"
#include "audio_io/playback/playback_state.h"
#include "document/fep_cuts.h"
#include "editor/note_view_refresh.h"
#include "notation/musical_scales.h"
#include "notation/scale_segments.h"
#include "render/effects/effect_service_hooks.h"
#include "storage/fep_list.h"
#include "storage/fep_time_range.h"

namespace {

// The current Fep's slots, or its current FepCut's while one is shown.
const FepValueSlot* CurrentEvolvingSettings() {
    FepListEntry* entry = FepListEntryAt(-1);
    if (entry == nullptr) return nullptr;
    if (entry->currentCut == 0) return entry->values;
    const FepCutEntry* cut = FepListCutAt(-1, entry->currentCut - 1);
    return cut != nullptr ? cut->values : nullptr;
}

float CurrentPlaybackTime() {
    const float time = DLPlaybackTime(0);
    return time == kNoPlaybackTime ? -1.0f : time;
}

}  // namespace

void InstallEffectServices() {
    EffectServiceHooks hooks = {};
    hooks.evolvingSettings = CurrentEvolvingSettings;
    hooks.currentFepTimeRange = CurrentFepTimeRange;
    hooks.markNoteDirty = NoteLayerMarkDirty;
    hooks.playbackTime = CurrentPlaybackTime;
    hooks.scaleMaskAtTime = ScaleMaskAtTime;
    hooks.snapPitchToScale = SnapPitchToScale;
    hooks.scaleNeighbourPitches = ScaleNeighbours;
    SetEffectServiceHooks(hooks);
}
