// Live recording into input layers (see input_layer_commands.h).
#include "audio_io/input_layers/input_layer_commands.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "document/analysis/input_activity.h"
#include "audio_io/input_device_layers.h"
#include "audio_io/input_layers/current_input.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_effect_recording.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/metronome_clicks.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/input_layers/practice_clips.h"
#include "audio_io/capture/recording_start.h"
#include "audio_io/capture_control.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "document/analysis/midi_learn_state.h"
#include "render/playback_position.h"
#include "render/playback_state.h"
#include "audio_io/playback/transport.h"
#include "platform/timed_status.h"
#include "document/timing/bar_count.h"
#include "document/timing/bar_positions.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_view_hooks.h"
#include "document/document_changes.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_sorting.h"
#include "document/selection/selection.h"
#include "document/tracks/track_extent.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "gui/toolkit/panel_records.h"
#include "platform/task.h"
#include "recognition/layer_changes.h"
#include "document/tracks/layer_operations.h"
#include "render/effects/note_time_effects.h"
#include "sounds/layer_sounds.h"
#include "sounds/sounds_panel.h"
#include "storage/fep_list.h"
#include "audio_io/playback/fep_time_range.h"
#include "storage/undo_change_set.h"

// Runs a live recording from arming to the final clean-up. DLRecordInputLayers is the entry point:
// with nothing running it arms the inputs and then starts, otherwise it ends what runs.
// InputLayerTrack at 0 or above is the mark of a running take, and most decisions here hang on it.
// Stopping only ends playback and capture and raises FinishRequested; the notes and shared state
// are settled later by DLFinishInputLayers. That call must clear InputLayerTrack before it leaves
// input-layer mode, because the mode cannot go off during a take.
uint8_t PlayingAlong = 0;
uint8_t FinishRequested = 0;
// Notes at or past this index in noteLists[0] belong to the running take, so a play-along take can
// be removed by cutting the list back to it.
int32_t FirstLiveNoteIndex = -1;
float PendingLayerRefreshTime = -1.0f;
float PendingExtentEnd = -1.0f;
int32_t DrumSeparationTrack = -1;
std::atomic<uint8_t> DrumSeparationRequested{0};
uint32_t DrumSeparationFirstNote = 0;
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

// Set while DLStopInputLayers is at work, so a nested call returns 1 at once instead of stopping
// capture and playback a second time.
bool stopRunning = false;

// The pointer is null whenever the count is 0, so callers can loop on the count alone. It points
// into the track's tables and has to be fetched again after layers are made.
DLLayer* TrackLayers(DLTrack* record, uint16_t* count) {
    *count = record != nullptr && record->tables != nullptr ? record->layerCount : 0;
    return *count > 0 ? record->tables->layers : nullptr;
}

// Leaves the drum separation variables alone; these are set when a take or a capture starts.
void ResetPending() {
    PendingLayerRefreshTime = -1.0f;
    PendingExtentEnd = -1.0f;
    FinishRequested = 0;
    PlayingAlong = 0;
}

// The analysis mode of an audio input's Fepper setting: 1 "Voice", 2 "Bass", 3 "SFX", 4 "Drums /
// Unpitched" (drums, 0), 5 "Chords"; "Single Notes", other values and none give 1.
int32_t AnalysisModeOfSetting(const uint32_t* setting) {
    if (setting == nullptr) return 1;
    switch (*setting) {
    case 1: return 0xFF00;
    case 2: return 0xFF02;
    case 3: return 0xFF06;
    case 4: return 0;
    case 5: return 0xFF05;
    default: return 1;
    }
}

// Kick and Percussion, the layers separated drums go to.
constexpr uint16_t kKickLayerId = 31;
constexpr uint16_t kDrumsLayerId = 32;
constexpr uint16_t kPercussionLayerId = 33;

void ResetMidiControllers() {
    for (uint32_t k = 0; k < InputDeviceCount; ++k) {
        if (InputDeviceTable[k].portController != nullptr) InputDeviceTable[k].portController->ResetMpeState();
    }
}

}  // namespace

bool DLIsDrumsLayer(const DLLayer& layer) {
    if (layer.id == kDrumsLayerId) return true;
    // The comparison is exact and case-sensitive, so a layer named "drums" counts only if it has
    // the id.
    return std::u16string_view(layer.name) == u"Drums";
}

void DLSetInputLayerMode(bool on, bool keep) {
    // An early return also leaves the keep flag as it was: asking for on with keep while the mode
    // is already on does not set it.
    if ((InputLayerMode != 0) == on) return;
    if (on) {
        InputLayerModeKeep = keep ? 1 : 0;
        InputLayerMode = 1;
        if (DLTrack* record = DLTrackRecord(-1)) record->flagsWord |= kTrackFlagWordInput;
        // DLToggleMidiLearn flips the mode, so it may be called only when learning is on;
        // otherwise it would start it.
        if (MidiLearnMode != 0) DLToggleMidiLearn();
    } else {
        if (InputLayerTrack >= 0) return;
        if (keep) {
            InputLayerModeKeep = 1;
        } else if (InputLayerModeKeep != 0) {
            return;
        }
        InputLayerMode = 0;
        if (DLTrack* record = DLTrackRecord(-1)) record->flagsWord &= static_cast<uint16_t>(~kTrackFlagWordInput);
    }
    DLInvalidateInputLayerPanel();
    DLInvalidateSoundsPanel();
    AnnounceDocumentChange({DocumentChange::SidePanelsRebuild});
}

float DLCountIn(float start) {
    // Cleared first so that every early return leaves the metronome without an interval, which
    // CountInBeatsToCome reads as no count-in.
    MetronomeClickInterval = 0.0f;
    MetronomeClickLength = 0.0f;
    const int32_t track = InputLayerTrack >= 0 ? InputLayerTrack : -1;
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->barCount == 0) return 0.0f;
    if (PlaybackLoopingOn) {
        float s = -1.0f;
        float e = -1.0f;
        CurrentFepTimeRange(&s, &e);
        // Without a range both values stay at -1 and the test fails. A start within a millisecond
        // of the loop's end still gets its count-in.
        if (e > s && start >= s && start < e - kRangeSlack) return 0.0f;
    }
    // A start just past a bar line counts to the bar before it.
    float barStart = 0.0f;
    float barEnd = 0.0f;
    if (DLBarSpanAtTime(&barStart, &barEnd, track, std::max(0.0f, start - kBarLineSlack)) == 0) return 0.0f;
    // A bar of no length (equal bar lines) gives no count-in.
    const float length = barEnd - barStart;
    if (length <= 0.0f) return 0.0f;
    // Bars of 0.5 s give four bars and bars of 2 s give one. For a bar of 5 s the quotient rounds
    // to 0, and the lower limit of one makes the lead-in 5 s.
    const float bars = std::max(1.0f, std::round(kCountInSeconds / length));
    uint32_t beats = std::max<uint32_t>(1, record->timeSigNumerator);
    // A 6/8 bar of 2 s thus has two beats: clicks 1 s apart, each 0.25 s long. A 4/4 bar of the
    // same length clicks every 0.5 s. A numerator of 3 stays at three beats.
    if (beats == 6 || beats == 9 || beats == 12) beats /= 3;
    MetronomeClickInterval = length / static_cast<float>(beats);
    MetronomeClickLength = MetronomeClickInterval / 4.0f;
    return length * bars;
}

DLTrack* DLCurrentTrackLoaded() {
    if (DLTrackRecord(-1) == nullptr && CurrentFep >= 0) FepViewActivate(CurrentFep, -1, 1);
    return DLTrackRecord(-1);
}

int32_t DLArmInputLayers() {
    if (DLIsPlaying(0, nullptr, nullptr) && PlaybackPreviewing.load()) {
        DLStopPlayback(false, false);
        return 0;
    }
    // Loading the current Fep takes the documents lock, which comes before the edit lock.
    if (DLCurrentTrackLoaded() == nullptr) return 0;
    bool bound = false;
    {
        EditLockGuard lock;
        NoteSelectionClear(false, true, true);
        InputDevice* selected = nullptr;
        for (uint32_t k = 0; k < InputDeviceCount; ++k) {
            InputDevice& device = InputDeviceTable[k];
            device.flags &= ~kInputDevicePlayed;
            // The first selected device in table order wins; it is used only to bind the layer of
            // a track that had none.
            if (selected == nullptr && (device.flags & kInputDeviceSelected) != 0) selected = &device;
        }
        DLTrack* record = DLTrackRecord(-1);
        // Looked up again because the check above was made before the edit lock was held.
        if (record == nullptr) return 0;
        uint16_t count = 0;
        DLLayer* layers = TrackLayers(record, &count);
        if (count == 0) {
            if (LayerApplyDefaults(-1, false) < 0) return 0;
            // The count and pointer from before describe the empty state, so both are read again
            // once the default layer exists.
            layers = TrackLayers(record, &count);
            if (count == 0) return 0;
            if (selected != nullptr) layers[0].settingWord = selected->source.deviceId;
        }
        // Unselected layers are passed over and keep their changed flag. If several selected
        // layers are bound to audio inputs, the last one in table order becomes the recorded input
        // and layer.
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
    }
    bool connectedMidi = false;
    for (uint32_t k = 0; k < InputDeviceCount && !connectedMidi; ++k) {
        connectedMidi = InputDeviceTable[k].source.kind == kInputKindMidi &&
                        (InputDeviceTable[k].flags & kInputDeviceConnected) != 0;
    }
    // With nothing to play into the layers yet, the Input panel shows what can be.
    if (!bound && !connectedMidi && !IsPanelShown(kInputPanelId, true)) {
        DocumentChangeRecord shown;
        shown.change = DocumentChange::InputPanelShown;
        AnnounceDocumentChange(shown);
    }
    // Passing keep as false lets DLFinishInputLayers switch the mode off again. If the mode was
    // already on with its keep flag set, this call changes nothing and the mode outlives the take.
    DLSetInputLayerMode(true, false);
    DLSyncInputDeviceLayers();
    return 1;
}

int32_t DLAddDrumLayers(InputDevice* device) {
    if (device == nullptr || device->source.kind != kInputKindAudio) return 0;
    // A different recorded input blocks the start, so one device's capture cannot replace
    // another's; InputDevice selection has to release the earlier one first.
    if (CurrentInputSource.kind != kInputKindNone && !InputSourceEquals(&CurrentInputSource, &device->source)) return 0;
    if (CaptureRecordingFlags[kCapturingFlag] != 0 || CaptureRecordingFlags[kRecordInProgressFlag] != 0) return 0;
    CurrentInputSource = device->source;
    DLTrack* record = DLTrackRecord(-1);
    uint16_t count = 0;
    DLLayer* layers = TrackLayers(record, &count);
    const DLLayer* inputLayer = nullptr;
    for (uint16_t k = 0; k < count && inputLayer == nullptr; ++k) {
        if ((layers[k].flags & kLayerSelected) != 0 && layers[k].settingWord == device->source.deviceId) {
            inputLayer = &layers[k];
        }
    }
    if (inputLayer != nullptr) CurrentInputLayer = inputLayer->id;
    const InputAssignment* entry = inputLayer != nullptr ? InputDeviceLayerEntry(device, inputLayer->id, false) : nullptr;
    // The layer's own setting comes first. Without an entry, or with an entry that has no Fepper
    // setting, the master entry under id 0 decides, and without that the mode is 1.
    if (entry == nullptr || entry->fepperSetting == nullptr) entry = InputDeviceLayerEntry(device, 0, false);
    const int32_t mode = AnalysisModeOfSetting(entry != nullptr ? entry->fepperSetting.get() : nullptr);
    // This is -1 outside a live recording, which means no separation afterwards. The note count on
    // the next line keeps the notes already on the track out of the separation.
    DrumSeparationTrack = InputLayerTrack;
    DrumSeparationFirstNote = record != nullptr ? record->noteLists[0].count : 0;
    DrumSeparationRequested = 0;

    bool drumsLayer = false;
    for (uint16_t k = 0; k < count && !drumsLayer; ++k) {
        // All three conditions must hold for the same layer: a drums layer that is unselected or
        // bound to another device does not bring in the extra layers.
        drumsLayer = (layers[k].flags & kLayerSelected) != 0 && DLIsDrumsLayer(layers[k]) &&
                     layers[k].settingWord == device->source.deviceId;
    }
    if (mode == 0 && drumsLayer) {
        // Both look-ups come before either layer is added, so the status text can tell which of
        // them was missing.
        const bool hasKick = DLLayerById(kKickLayerId, -1) != nullptr;
        const bool hasPercussion = DLLayerById(kPercussionLayerId, -1) != nullptr;
        if (!hasKick) DLAddLayer(kKickLayerId, false, -1, -1, false);
        if (!hasPercussion) DLAddLayer(kPercussionLayerId, false, -1, -1, false);
        if (!hasKick && !hasPercussion) {
            DLShowTimedStatus(u"Kick and Percussion layers have been added for separated drums");
        } else if (!hasKick) {
            DLShowTimedStatus(u"A Kick layer has been added for separated drums");
        } else if (!hasPercussion) {
            DLShowTimedStatus(u"A Percussion layer has been added for separated drums");
        }
    }
    const NoteSet* selection = NoteSelectionSet;
    const bool pointerSet = selection != nullptr && selection->start > 0.0f;
    const bool fromPlayback = InputLayerTrack >= 0 || pointerSet;
    // DLStartRecording reports success as 0, which is turned round here into 1.
    return DLStartRecording(0, mode, fromPlayback ? 1 : 0) == 0 ? 1 : 0;
}

int32_t DLStartInputLayerRecording() {
    const int32_t current = DLCurrentTrack;
    DLTrack* record = DLTrackRecord(current);
    if (record == nullptr) return 0;
    // Stored before anything of the take reaches the track, so that undo returns to the state
    // before the recording.
    DLStoreUndoStep(nullptr, 0, current, 0, 0);
    bool allocated = false;
    {
        EditLockGuard lock;
        allocated = DLLiveNoteTableReset(true);
        // Set under the same lock as the first note index, so no live note can fall between the
        // two. It also has to precede DLCountIn and DLAddDrumLayers below, which both read it.
        InputLayerTrack = current;
        FirstLiveNoteIndex = static_cast<int32_t>(record->noteLists[0].count);
        InputRecordingFirstNote = FirstLiveNoteIndex;
        // Drops a separation left from an earlier take; DLAddDrumLayers sets the track again when
        // this take captures audio.
        DrumSeparationTrack = -1;
        TimedStop = 0.0f;
        InputRecordingInProgress = true;
        LiveEffectRecordCount = 0;
    }
    DLFreeClickNotes();
    if (!DLIsPlaying(0, nullptr, nullptr)) {
        const NoteSet* selection = NoteSelectionSet;
        const float pointer = selection != nullptr ? std::max(0.0f, selection->start) : 0.0f;
        float s = -1.0f;
        float e = -1.0f;
        CurrentFepTimeRange(&s, &e);
        // With a range of 0 to 10 s, a pointer at 4 s plays to 10 s. A pointer at 10 s, or no
        // range at all (both values -1), plays to the end of the track.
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
    // The position is kept in hundredths of a second, cut off rather than rounded: 1.234 s becomes
    // 123. It is left unchanged when there is no playback time.
    if (now < kNoPlaybackTime) PlayPosition = static_cast<int32_t>(now * 100.0f);
    // A recorded input that is no longer in the table gives null, which DLAddDrumLayers turns down
    // by returning 0.
    if (CurrentInputSource.kind == kInputKindAudio) DLAddDrumLayers(InputDeviceFind(&CurrentInputSource));
    // A failed allocation is only reported; by this point the take is already running.
    return allocated ? 1 : 0;
}

int32_t DLRecordInputLayers() {
    if (InputLayerTrack >= 0) {
        if (TimedStop == 0.0f) {
            DLStopInputLayers(1, 1, 1);
        } else {
            // A play-along take passes 0, so playback goes on and only the finish is requested. A
            // running capture is left alone in both cases.
            DLStopInputLayers(PlayingAlong == 0 ? 1 : 0, 0, 1);
            DLFinishInputLayers();
        }
        return 1;
    }
    if (CaptureRecordingFlags[kCapturingFlag] != 0 || CaptureRecordingFlags[kRecordInProgressFlag] != 0) {
        DLFinishRecording();
        return 1;
    }
    // The Layers panel's Master row shows what the recording goes to.
    AnnounceDocumentChange({DocumentChange::InputLayerRecordingArmed});
    // Arming also returns 0 when it stopped a preview, so that press of the command does no more
    // than end the preview.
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
            // Raised before playback is stopped, so code that looks at it during the stop already
            // finds the end requested.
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
        // One time is used for all notes, so they end together. The index is passed by address and
        // the size is read on every pass, because finishing a note can change both.
        for (int32_t k = 0; k < static_cast<int32_t>(DLLiveNoteTable.size()); ++k) DLFinishLiveNote(now, &k, true, track);
        // The kept notes stay in the table (with their indexes lowered past deleted ones) and are drawn as
        // they now end.
        if (track == DLCurrentTrack) AnnounceDocumentChange({DocumentChange::LiveNoteImagesStale, track, -1, -1});
        DLLiveNoteTableReset(false);
    }
    return any;
}

void DLFinishInputLayers() {
    FinishRequested = 0;
    const int32_t track = InputLayerTrack;
    // Has to come before the deletion and the sort below: the live-note table refers to notes by
    // index, and both of these shift indexes.
    DLFinishLiveNotes(track);
    if (track >= 0) DLTrackMarkNotesForRerender(track);
    {
        EditLockGuard lock;
        DLTrack* record = DLTrackRecord(track);
        if (PlayingAlong != 0 && record != nullptr && FirstLiveNoteIndex >= 0) {
            // Deletes from the end so that the remaining indexes stay valid: with a first live
            // note of 10 and 13 notes, it removes 12, 11 and then 10.
            while (record->noteLists[0].count > static_cast<uint32_t>(FirstLiveNoteIndex)) {
                DLDeleteNote(record->noteLists[0].count - 1, track, 0, 0, true);
            }
        }
        FirstLiveNoteIndex = -1;
        InputRecordingFirstNote = -1;
        // Must be cleared before DLSetInputLayerMode below, which refuses to go off while a take
        // is running.
        InputLayerTrack = -1;
        InputRecordingInProgress = false;
        LiveEffectRecordCount = 0;
        TimedStop = 0.0f;
        PlayingAlong = 0;
        PracticeTakeRecording = false;
        if (DLTrackRecord(-1) != nullptr) DLSortNotes(0, -1, 1, 0, 0, false);
    }
    DLSetInputLayerMode(false, false);
    DLFreeClickNotes();
}

void DLStopInputLayersIfActive() {
    if (InputLayerTrack < 0) return;
    DLStopInputLayers(1, 1, 1);
    // On another task the request stays in FinishRequested for the tick to carry out.
    if (IsMainTask()) DLFinishInputLayers();
}
