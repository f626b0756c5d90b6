// The services effects call (see effect_service_hooks.h): each call goes to the installed service, or
// does its default. Main thread; the settings call also from the playback mixer, the series shaping
// from rendering threads.
#include "render/effects/effect_service_hooks.h"

#include <cmath>

#include "document/edit_lock.h"
#include "document/note_sorting.h"
#include "document/track_table.h"

namespace {

EffectServiceHooks installed = {};

}  // namespace

EffectServiceHooks SetEffectServiceHooks(EffectServiceHooks hooks) {
    const EffectServiceHooks previous = installed;
    installed = hooks;
    return previous;
}

const FepValueSlot* EffectServiceEvolvingSettings() {
    return installed.evolvingSettings != nullptr ? installed.evolvingSettings() : nullptr;
}

void EffectServiceCurrentFepTimeRange(float* start, float* end) {
    float s = -1.0f;
    float e = -1.0f;
    if (installed.currentFepTimeRange != nullptr) installed.currentFepTimeRange(&s, &e);
    if (start != nullptr) *start = s;
    if (end != nullptr) *end = e;
}

void EffectServiceMarkNoteDirty(DLNote* note) {
    if (installed.markNoteDirty != nullptr) installed.markNoteDirty(note);
}

bool EffectServiceSoundPreviewing(uint64_t key) {
    return installed.soundPreviewing != nullptr && installed.soundPreviewing(key);
}

bool EffectServicePaletteDragActive() {
    return installed.paletteDragActive != nullptr && installed.paletteDragActive();
}

float EffectServicePlaybackTime() { return installed.playbackTime != nullptr ? installed.playbackTime() : -1.0f; }

LiveRecordingState EffectServiceLiveRecording() {
    LiveRecordingState state{-1, -1, 0.0f, false};
    if (installed.liveRecording != nullptr) installed.liveRecording(&state.track, &state.pass, &state.startTime, &state.loop);
    return state;
}

float EffectServiceLoopWrappedTime(float time) {
    return installed.loopWrappedTime != nullptr ? installed.loopWrappedTime(time) : time;
}

float EffectServiceNoteLoopWrappedTime(const DLNote* note, float time) {
    if (installed.noteLoopWrappedTime != nullptr) return installed.noteLoopWrappedTime(note, time);
    return EffectServiceLoopWrappedTime(time);
}

uint32_t EffectServiceLiveNoteCount() { return installed.liveNoteCount != nullptr ? installed.liveNoteCount() : 0; }

bool EffectServiceLiveNoteAt(uint32_t index, LiveNoteView* view) {
    return installed.liveNoteAt != nullptr && view != nullptr && installed.liveNoteAt(index, view);
}

void EffectServiceLiveNoteMarkEffects(uint32_t index) {
    if (installed.liveNoteMarkEffects != nullptr) installed.liveNoteMarkEffects(index);
}

bool EffectServiceInputDeviceRecord(int32_t deviceId, bool* ownNotesOnly) {
    return installed.inputDeviceRecord != nullptr && ownNotesOnly != nullptr &&
           installed.inputDeviceRecord(deviceId, ownNotesOnly);
}

bool EffectServiceLiveTimedStopPending() {
    return installed.liveTimedStopPending != nullptr && installed.liveTimedStopPending();
}

void EffectServiceEditModes(bool* wholeTrack, bool* timeRange, bool* soundTool) {
    *wholeTrack = *timeRange = *soundTool = false;
    if (installed.editModes != nullptr) installed.editModes(wholeTrack, timeRange, soundTool);
}

bool EffectServiceBeginTrackEdit() {
    if (installed.beginTrackEdit != nullptr) return installed.beginTrackEdit();
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->layerCount == 0) return false;
    EditLock();
    return true;
}

void EffectServiceEndTrackEdit(bool sortNotes) {
    if (installed.endTrackEdit != nullptr) {
        installed.endTrackEdit(sortNotes);
        return;
    }
    if (sortNotes) DLSortNotes(0, DLResolveTrack(-1), 0, 0, 0, true);
    EditUnlock();
}

void EffectServiceScaleMaskAtTime(uint8_t* mask, int32_t track, uint16_t layerId, float time) {
    if (mask == nullptr) return;
    if (installed.scaleMaskAtTime != nullptr) {
        installed.scaleMaskAtTime(mask, track, layerId, time);
        return;
    }
    for (uint32_t i = 0; i < 12; ++i) mask[i] = 1;
}

int32_t EffectServiceSnapPitchToScale(const uint8_t* mask, float pitch) {
    if (installed.snapPitchToScale != nullptr) return installed.snapPitchToScale(mask, pitch);
    return static_cast<int32_t>(std::ceil(pitch - 0.5f));
}

void EffectServiceScaleNeighbourPitches(const uint8_t* mask, int32_t* lower, int32_t* upper, float pitch) {
    if (installed.scaleNeighbourPitches != nullptr) {
        installed.scaleNeighbourPitches(mask, lower, upper, pitch);
        return;
    }
    *lower = static_cast<int32_t>(pitch);
    *upper = static_cast<int32_t>(pitch + 1.0f);
}

bool EffectServiceSoundFromPaletteFep(uint64_t key) {
    return installed.soundFromPaletteFep != nullptr && installed.soundFromPaletteFep(key);
}

bool EffectServiceResolveSoundSource(const EffectEntry* entry) {
    return installed.resolveSoundSource != nullptr && entry != nullptr && installed.resolveSoundSource(entry);
}

void EffectServiceSpectrumPickPeaks(const float* x, float* y, int32_t n, float f) {
    if (installed.spectrumPickPeaks != nullptr) {
        installed.spectrumPickPeaks(x, y, n, f);
        return;
    }
    for (int32_t i = 0; i < n; ++i) y[i] = x[i];
}

bool EffectServiceBeginApplyingEdits(const char* progressKey, NoteSet* set) {
    if (installed.beginApplyingEdits != nullptr) return installed.beginApplyingEdits(progressKey, set);
    EditLock();
    return true;
}

void EffectServiceEndApplyingEdits(NoteSet* set) {
    if (installed.endApplyingEdits != nullptr) {
        installed.endApplyingEdits(set);
        return;
    }
    EditUnlock();
}
