// The services effects call (see effect_service_hooks.h): each call goes to the installed service; a
// call without one stops the program. Main thread; the settings call also from the playback mixer, the
// series shaping from rendering threads.
#include "render/effects/effect_service_hooks.h"

#include "platform/required_hook.h"

namespace {

EffectServiceHooks installed = {};

}  // namespace

EffectServiceHooks SetEffectServiceHooks(EffectServiceHooks hooks) {
    const EffectServiceHooks previous = installed;
    installed = hooks;
    return previous;
}

const FepValueSlot* EffectServiceEvolvingSettings() {
    return RequiredHook(installed.evolvingSettings, "EffectServiceHooks.evolvingSettings")();
}

void EffectServiceCurrentFepTimeRange(float* start, float* end) {
    float s = -1.0f;
    float e = -1.0f;
    RequiredHook(installed.currentFepTimeRange, "EffectServiceHooks.currentFepTimeRange")(&s, &e);
    if (start != nullptr) *start = s;
    if (end != nullptr) *end = e;
}

void EffectServiceMarkNoteDirty(DLNote* note) {
    RequiredHook(installed.markNoteDirty, "EffectServiceHooks.markNoteDirty")(note);
}

bool EffectServiceSoundPreviewing(uint64_t key) {
    return RequiredHook(installed.soundPreviewing, "EffectServiceHooks.soundPreviewing")(key);
}

bool EffectServicePaletteDragActive() {
    return RequiredHook(installed.paletteDragActive, "EffectServiceHooks.paletteDragActive")();
}

float EffectServicePlaybackTime() { return RequiredHook(installed.playbackTime, "EffectServiceHooks.playbackTime")(); }

LiveRecordingState EffectServiceLiveRecording() {
    LiveRecordingState state{-1, -1, 0.0f, false};
    RequiredHook(installed.liveRecording, "EffectServiceHooks.liveRecording")(&state.track, &state.pass,
                                                                              &state.startTime, &state.loop);
    return state;
}

float EffectServiceLoopWrappedTime(float time) {
    return RequiredHook(installed.loopWrappedTime, "EffectServiceHooks.loopWrappedTime")(time);
}

float EffectServiceNoteLoopWrappedTime(const DLNote* note, float time) {
    return RequiredHook(installed.noteLoopWrappedTime, "EffectServiceHooks.noteLoopWrappedTime")(note, time);
}

uint32_t EffectServiceLiveNoteCount() {
    return RequiredHook(installed.liveNoteCount, "EffectServiceHooks.liveNoteCount")();
}

bool EffectServiceLiveNoteAt(uint32_t index, LiveNoteView* view) {
    return view != nullptr && RequiredHook(installed.liveNoteAt, "EffectServiceHooks.liveNoteAt")(index, view);
}

void EffectServiceLiveNoteMarkEffects(uint32_t index) {
    RequiredHook(installed.liveNoteMarkEffects, "EffectServiceHooks.liveNoteMarkEffects")(index);
}

bool EffectServiceInputDeviceRecord(int32_t deviceId, bool* ownNotesOnly) {
    return ownNotesOnly != nullptr &&
           RequiredHook(installed.inputDeviceRecord, "EffectServiceHooks.inputDeviceRecord")(deviceId, ownNotesOnly);
}

bool EffectServiceLiveTimedStopPending() {
    return RequiredHook(installed.liveTimedStopPending, "EffectServiceHooks.liveTimedStopPending")();
}

void EffectServiceEditModes(bool* wholeTrack, bool* timeRange, bool* soundTool) {
    *wholeTrack = *timeRange = *soundTool = false;
    RequiredHook(installed.editModes, "EffectServiceHooks.editModes")(wholeTrack, timeRange, soundTool);
}

bool EffectServiceBeginTrackEdit() {
    return RequiredHook(installed.beginTrackEdit, "EffectServiceHooks.beginTrackEdit")();
}

void EffectServiceEndTrackEdit(bool sortNotes) {
    RequiredHook(installed.endTrackEdit, "EffectServiceHooks.endTrackEdit")(sortNotes);
}

void EffectServiceScaleMaskAtTime(uint8_t* mask, int32_t track, uint16_t layerId, float time) {
    if (mask == nullptr) return;
    RequiredHook(installed.scaleMaskAtTime, "EffectServiceHooks.scaleMaskAtTime")(mask, track, layerId, time);
}

int32_t EffectServiceSnapPitchToScale(const uint8_t* mask, float pitch) {
    return RequiredHook(installed.snapPitchToScale, "EffectServiceHooks.snapPitchToScale")(mask, pitch);
}

void EffectServiceScaleNeighbourPitches(const uint8_t* mask, int32_t* lower, int32_t* upper, float pitch) {
    RequiredHook(installed.scaleNeighbourPitches, "EffectServiceHooks.scaleNeighbourPitches")(mask, lower, upper,
                                                                                              pitch);
}

bool EffectServiceSoundFromPaletteFep(uint64_t key) {
    return RequiredHook(installed.soundFromPaletteFep, "EffectServiceHooks.soundFromPaletteFep")(key);
}

bool EffectServiceResolveSoundSource(const EffectEntry* entry) {
    return entry != nullptr &&
           RequiredHook(installed.resolveSoundSource, "EffectServiceHooks.resolveSoundSource")(entry);
}

void EffectServiceSpectrumPickPeaks(const float* x, float* y, int32_t n, float f) {
    RequiredHook(installed.spectrumPickPeaks, "EffectServiceHooks.spectrumPickPeaks")(x, y, n, f);
}

bool EffectServiceBeginApplyingEdits(const char* progressKey, NoteSet* set) {
    return RequiredHook(installed.beginApplyingEdits, "EffectServiceHooks.beginApplyingEdits")(progressKey, set);
}

void EffectServiceEndApplyingEdits(NoteSet* set) {
    RequiredHook(installed.endApplyingEdits, "EffectServiceHooks.endApplyingEdits")(set);
}
