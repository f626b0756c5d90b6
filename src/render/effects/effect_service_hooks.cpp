// The services effects call (see effect_service_hooks.h): each call goes to the installed service; a
// call without one stops the program. Main thread; the series shaping from rendering threads.
#include "render/effects/effect_service_hooks.h"

#include "platform/required_hook.h"

namespace {

// Forwards calls through one process-wide table of function pointers. Each wrapper hands its own
// pointer and the member's name to RequiredHook and calls what comes back, so a missing service is
// found at the call that needs it and not at installation.
EffectServiceHooks installed = {};

}  // namespace

// The whole table is replaced, so a member left null in hooks also drops the service installed
// before. Passing the returned table back in restores the earlier state.
EffectServiceHooks SetEffectServiceHooks(EffectServiceHooks hooks) {
    const EffectServiceHooks previous = installed;
    installed = hooks;
    return previous;
}

bool EffectServiceSoundPreviewing(uint64_t key) {
    return RequiredHook(installed.soundPreviewing, "EffectServiceHooks.soundPreviewing")(key);
}

bool EffectServicePaletteDragActive() {
    return RequiredHook(installed.paletteDragActive, "EffectServiceHooks.paletteDragActive")();
}

LiveRecordingState EffectServiceLiveRecording() {
    // These starting values are the answer for whatever the service leaves unwritten: no track, no
    // pass.
    LiveRecordingState state{-1, -1, 0.0f, false};
    RequiredHook(installed.liveRecording, "EffectServiceHooks.liveRecording")(&state.track, &state.pass,
                                                                              &state.startTime, &state.loop);
    return state;
}

void EffectServiceScaleMaskAtTime(uint8_t* mask, int32_t track, uint16_t layerId, float time) {
    if (mask == nullptr) return;
    RequiredHook(installed.scaleMaskAtTime, "EffectServiceHooks.scaleMaskAtTime")(mask, track, layerId, time);
}

bool EffectServiceSoundFromPaletteFep(uint64_t key) {
    return RequiredHook(installed.soundFromPaletteFep, "EffectServiceHooks.soundFromPaletteFep")(key);
}

bool EffectServiceResolveSoundSource(const EffectEntry* entry) {
    // A null entry answers false before the hook is looked up.
    return entry != nullptr &&
           RequiredHook(installed.resolveSoundSource, "EffectServiceHooks.resolveSoundSource")(entry);
}

void EffectServiceSpectrumPickPeaks(const float* x, float* y, int32_t n, float f) {
    RequiredHook(installed.spectrumPickPeaks, "EffectServiceHooks.spectrumPickPeaks")(x, y, n, f);
}

uint32_t InputDeviceKindOf(uint32_t deviceId) {
    return RequiredHook(installed.inputDeviceKind, "EffectServiceHooks.inputDeviceKind")(deviceId);
}
