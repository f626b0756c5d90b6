// Live recording into input layers (see input_layer_commands.h).
#include "audio_io/input_layers/input_layer_commands.h"

#include <algorithm>
#include <cmath>

#include "audio_io/input_activity.h"
#include "audio_io/input_recording_state.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/current_input.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/metronome_clicks.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/capture/recording_start.h"
#include "audio_io/capture_control.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "audio_io/playback/playback_position.h"
#include "audio_io/playback/playback_state.h"
#include "audio_io/playback/transport.h"
#include "document/bar_count.h"
#include "document/bar_positions.h"
#include "document/edit_lock.h"
#include "document/layer_commands.h"
#include "document/note_deletion.h"
#include "document/note_sorting.h"
#include "document/selection.h"
#include "document/track_extent.h"
#include "document/note_set.h"
#include "document/track_table.h"
#include "editor/side_panels.h"
#include "gui/side_panel_refresh.h"
#include "platform/task.h"
#include "render/effects/note_time_effects.h"
#include "sounds/layer_sounds.h"
#include "sounds/sounds_panel.h"
#include "storage/fep_time_range.h"
#include "storage/undo_change_set.h"

float TimedStop = 0.0f;
uint8_t PlayingAlong = 0;
uint8_t FinishRequested = 0;
int32_t FirstLiveNoteIndex = -1;
float PendingLayerRefreshTime = -1.0f;
float PendingExtentEnd = -1.0f;
int32_t DrumSeparationTrack = -1;
uint8_t InputLayerMode = 0;
uint8_t InputLayerModeKeep = 0;
float MetronomeClickInterval = 0.0f;
float MetronomeClickLength = 0.0f;

namespace {

// A layer changed by live input since the recording was armed.
constexpr uint32_t kLayerChangedByInput = 0x1000;
constexpr float kCountInSeconds = 2.0f;
constexpr float kBarLineSlack = 0.05f;
constexpr float kRangeSlack = 0.001f;

bool stopRunning = false;

DLLayer* TrackLayers(DLTrack* record, uint16_t* count) {
    *count = record != nullptr && record->tables != nullptr ? record->layerCount : 0;
    return *count > 0 ? record->tables->layers : nullptr;
}

void ResetPending() {
    PendingLayerRefreshTime = -1.0f;
    PendingExtentEnd = -1.0f;
    FinishRequested = 0;
    PlayingAlong = 0;
}

void ResetMidiControllers() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if (InputDeviceTable[k].portController != nullptr) InputDeviceTable[k].portController->ResetMpeState();
    }
}

}  // namespace

void DLSetInputLayerMode(bool on, bool keep) {
    if ((InputLayerMode != 0) == on) return;
    if (on) {
        InputLayerModeKeep = keep ? 1 : 0;
        InputLayerMode = 1;
        if (MidiLearnMode != 0) DLToggleMidiLearn();
    } else {
        if (InputLayerTrack >= 0) return;
        if (keep) {
            InputLayerModeKeep = 1;
        } else if (InputLayerModeKeep != 0) {
            return;
        }
        InputLayerMode = 0;
        // Interim: tracks keep no input flag of their own yet, so none is cleared.
    }
    DLInvalidateInputLayerPanel();
    DLInvalidateSoundsPanel();
    SidePanelsRebuild();
}

float DLCountIn(float start) {
    MetronomeClickInterval = 0.0f;
    MetronomeClickLength = 0.0f;
    const int32_t track = InputLayerTrack >= 0 ? InputLayerTrack : -1;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->barCount == 0) return 0.0f;
    if (PlaybackLoopingOn) {
        float s = -1.0f;
        float e = -1.0f;
        CurrentFepTimeRange(&s, &e);
        if (e > s && start >= s && start < e - kRangeSlack) return 0.0f;
    }
    // A start just past a bar line counts to the bar before it.
    float barStart = 0.0f;
    float barEnd = 0.0f;
    if (DLBarSpanAtTime(&barStart, &barEnd, track, std::max(0.0f, start - kBarLineSlack)) == 0) return 0.0f;
    float length = barEnd - barStart;
    if (length <= 0.0f) length = DLBarDuration(track);
    if (length <= 0.0f) return 0.0f;
    const float bars = std::max(1.0f, std::round(kCountInSeconds / length));
    uint32_t beats = std::max<uint32_t>(1, record->timeSigNumerator);
    if (beats == 6 || beats == 9 || beats == 12) beats /= 3;
    MetronomeClickInterval = length / static_cast<float>(beats);
    MetronomeClickLength = MetronomeClickInterval / 4.0f;
    return length * bars;
}

int32_t DLArmInputLayers() {
    if (DLIsPlaying(0, nullptr, nullptr) && PlaybackPreviewing.load()) {
        DLStopPlayback(false, false);
        return 0;
    }
    EditLockGuard lock;
    NoteSelectionClear(false, true, true);
    InputDevice* selected = nullptr;
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        InputDevice& device = InputDeviceTable[k];
        device.flags &= ~kInputDevicePlayed;
        if (selected == nullptr && (device.flags & kInputDeviceSelected) != 0) selected = &device;
    }
    // Interim: the current Fep is not loaded here when it is not; without a current track nothing is armed.
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return 0;
    uint16_t count = 0;
    DLLayer* layers = TrackLayers(record, &count);
    if (count == 0) {
        if (LayerApplyDefaults(-1, false) < 0) return 0;
        layers = TrackLayers(record, &count);
        if (count == 0) return 0;
        if (selected != nullptr) layers[0].settingWord = selected->source.deviceId;
    }
    bool bound = false;
    for (uint16_t k = 0; k < count; ++k) {
        DLLayer& layer = layers[k];
        if ((layer.flags & kLayerSelected) == 0) continue;
        InputDevice* device = InputDeviceById(layer.settingWord);
        if (device != nullptr && device->source.kind == kInputKindAudio) {
            CurrentInputSource = device->source;
            CurrentInputLayer = layer.id;
            bound = true;
        } else if (device != nullptr) {
            DLDefaultKeySettings(device, layer.id);
            DLEnsureLayerSound(&layer, false);
            bound = true;
        } else {
            DLFindSoundForInstrument(&layer, true, false);
        }
        layer.flags &= ~kLayerChangedByInput;
    }
    ResetPending();
    bool connectedMidi = false;
    for (uint32_t k = 0; k < InputDeviceCount && !connectedMidi; ++k) {
        connectedMidi = InputDeviceTable[k].source.kind == kInputKindMidi &&
                        (InputDeviceTable[k].flags & kInputDeviceConnected) != 0;
    }
    // Interim: with no input bound and no MIDI device connected the Input panel is not opened first.
    (void)bound;
    (void)connectedMidi;
    DLSetInputLayerMode(true, false);
    DLSyncInputDeviceLayers();
    return 1;
}

int32_t DLStartInputLayerRecording() {
    const int32_t current = DLCurrentTrack;
    DLTrack* record = DLTrackRecord(current);
    if (record == nullptr) return 0;
    DLStoreUndoStep(nullptr, 0, current, 0, 0);
    {
        EditLockGuard lock;
        DLLiveNoteTable.clear();
        DLLiveNoteTable.reserve(512);
        InputLayerTrack = current;
        FirstLiveNoteIndex = static_cast<int32_t>(record->noteLists[0].count);
        DrumSeparationTrack = -1;
        TimedStop = 0.0f;
        InputRecordingInProgress = true;
    }
    DLFreeClickNotes();
    if (!DLIsPlaying(0, nullptr, nullptr)) {
        const NoteSet* selection = NoteSelectionSet;
        const float pointer = selection != nullptr ? std::max(0.0f, selection->start) : 0.0f;
        float s = -1.0f;
        float e = -1.0f;
        CurrentFepTimeRange(&s, &e);
        const float end = e - s > kRangeSlack && pointer < e - kRangeSlack
                              ? e
                              : static_cast<float>(DLTrackDuration(current));
        DLStartPlayback(false, nullptr, false, false, false, false, false, false, current, pointer, end,
                        DLCountIn(pointer));
    } else {
        PlayingAlong = 1;
    }
    ResetMidiControllers();
    const float now = DLPlaybackTime(0);
    if (now < kNoPlaybackTime) PlayPosition = static_cast<int32_t>(now * 100.0f);
    return 1;
}

int32_t DLRecordInputLayers() {
    if (InputLayerTrack >= 0) {
        if (TimedStop == 0.0f) {
            DLStopInputLayers(1, 1, 1);
        } else {
            DLStopInputLayers(PlayingAlong == 0 ? 1 : 0, 0, 1);
            DLFinishInputLayers();
        }
        return 1;
    }
    if (CaptureRecordingFlags[kCapturingFlag] != 0 || CaptureRecordingFlags[kRecordInProgressFlag] != 0) {
        DLFinishRecording();
        return 1;
    }
    if (DLArmInputLayers() == 0) return 0;
    return DLStartInputLayerRecording();
}

int32_t DLStopInputLayers(int32_t movePointer, int32_t stopCapture, int32_t stopPlayback) {
    if (InputLayerTrack < 0) return 0;
    if (stopRunning) return 1;
    stopRunning = true;
    if (stopCapture != 0 && (CaptureRecordingFlags[kCapturingFlag] != 0 || CaptureRecordingFlags[kRecordInProgressFlag] != 0)) {
        DLStopRecording();
    }
    if (movePointer != 0) {
        {
            EditLockGuard lock;
            FinishRequested = 1;
        }
        if (DLIsPlaying(0, nullptr, nullptr)) DLStopPlayback(stopPlayback != 0, false);
    } else {
        FinishRequested = 1;
    }
    DLInvalidateSoundsPanel();
    stopRunning = false;
    return 1;
}

bool DLFinishLiveNotes(int32_t track) {
    const bool any = !DLLiveNoteTable.empty();
    {
        EditLockGuard lock;
        const float now = DLPlaybackTime(0);
        for (int32_t k = 0; k < static_cast<int32_t>(DLLiveNoteTable.size()); ++k) {
            if (DLFinishLiveNote(now, &k, true, track)) {
                DLLiveNoteTable.erase(DLLiveNoteTable.begin() + k);
                --k;
            }
        }
        DLLiveNoteTable.clear();
    }
    return any;
}

void DLFinishInputLayers() {
    FinishRequested = 0;
    const int32_t track = InputLayerTrack;
    DLFinishLiveNotes(track);
    if (track >= 0) DLTrackMarkNotesForRerender(track);
    {
        EditLockGuard lock;
        DLTrack* record = DLTrackRecord(track);
        if (PlayingAlong != 0 && record != nullptr && FirstLiveNoteIndex >= 0) {
            while (record->noteLists[0].count > static_cast<uint32_t>(FirstLiveNoteIndex)) {
                DLDeleteNote(record->noteLists[0].count - 1, track, 0, 0, true);
            }
        }
        FirstLiveNoteIndex = -1;
        InputLayerTrack = -1;
        InputRecordingInProgress = false;
        TimedStop = 0.0f;
        PlayingAlong = 0;
        if (DLTrackRecord(-1) != nullptr) DLSortNotes(0, -1, 1, 0, 0, false);
    }
    DLSetInputLayerMode(false, false);
    DLFreeClickNotes();
}

void DLStopInputLayersIfActive() {
    if (InputLayerTrack < 0) return;
    DLStopInputLayers(1, 1, 1);
    if (IsMainTask()) DLFinishInputLayers();
}
