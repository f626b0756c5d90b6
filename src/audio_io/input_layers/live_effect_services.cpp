// The live-input side of the effect services (see live_effect_services.h).
#include "audio_io/input_layers/live_effect_services.h"

#include <algorithm>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/playback/playback_position.h"
#include "document/input_activity.h"
#include "document/playback_start_time.h"
#include "render/effects/effect_service_hooks.h"

namespace {

void LiveRecording(int32_t* track, int32_t* pass, float* startTime, bool* loop) {
    *track = InputLayerTrack;
    *pass = InputLayerTrack >= 0 ? 0 : -1;
    *startTime = static_cast<float>(std::max(0.0, DLPlaybackStartTime(false)));
    *loop = DLIsLoopPlayback();
}

float LoopWrapped(float time) { return DLLoopWrapTime(nullptr, time); }

float NoteLoopWrapped(const DLNote* note, float time) { return DLLoopWrapTime(note, time); }

uint32_t LiveNoteCount() { return static_cast<uint32_t>(DLLiveNoteTable.size()); }

bool LiveNoteAt(uint32_t index, LiveNoteView* view) {
    if (index >= DLLiveNoteTable.size()) return false;
    const DLLiveNote& live = DLLiveNoteTable[index];
    view->noteIndex = live.noteIndex;
    view->track = live.track;
    view->deviceId = live.device.kind == kInputKindNone ? -1 : static_cast<int32_t>(live.device.deviceId);
    view->effectsRecorded = live.effectsRecorded;
    return true;
}

void MarkEffects(uint32_t index) {
    if (index >= DLLiveNoteTable.size()) return;
    DLLiveNoteTable[index].effectsRecorded = 1;
    DLLiveNoteTable[index].changed = 1;
    LiveNotesChanged = 1;
}

// A device that played a note since the layers were armed keeps its changes to its own notes.
bool DeviceRecord(int32_t deviceId, bool* ownNotesOnly) {
    const InputDevice* device = deviceId > 0 ? InputDeviceById(static_cast<uint32_t>(deviceId)) : nullptr;
    if (device == nullptr) return false;
    *ownNotesOnly = (device->flags & kInputDevicePlayed) != 0;
    return true;
}

bool TimedStopPending() { return InputLayerTrack >= 0 && TimedStop != 0.0f; }

}  // namespace

void InstallLiveInputEffectServices() {
    EffectServiceHooks hooks = SetEffectServiceHooks(EffectServiceHooks{});
    hooks.liveRecording = LiveRecording;
    hooks.loopWrappedTime = LoopWrapped;
    hooks.noteLoopWrappedTime = NoteLoopWrapped;
    hooks.liveNoteCount = LiveNoteCount;
    hooks.liveNoteAt = LiveNoteAt;
    hooks.liveNoteMarkEffects = MarkEffects;
    hooks.inputDeviceRecord = DeviceRecord;
    hooks.liveTimedStopPending = TimedStopPending;
    SetEffectServiceHooks(hooks);
}
