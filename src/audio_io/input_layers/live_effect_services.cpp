// The live-input side of the effect services (see live_effect_services.h).
#include "audio_io/input_layers/live_effect_services.h"

#include <algorithm>

#include "render/playback_position.h"
#include "document/analysis/input_activity.h"
#include "document/timing/playback_start_time.h"
#include "render/effects/effect_service_hooks.h"

namespace {

// Reports the live recording state to the effect edits: pass is 0 while a track is armed and -1
// otherwise, and a negative playback start is raised to 0.
void LiveRecording(int32_t* track, int32_t* pass, float* startTime, bool* loop) {
    *track = InputLayerTrack;
    *pass = InputLayerTrack >= 0 ? 0 : -1;
    *startTime = static_cast<float>(std::max(0.0, DLPlaybackStartTime(false)));
    *loop = DLIsLoopPlayback();
}

}  // namespace

void InstallLiveInputEffectServices() {
    // Installing an empty set hands back the current hooks; the second call must follow, or the
    // other services would be lost.
    EffectServiceHooks hooks = SetEffectServiceHooks(EffectServiceHooks{});
    hooks.liveRecording = LiveRecording;
    SetEffectServiceHooks(hooks);
}
