// Practice clips (see practice_clips.h).
#include "audio_io/input_layers/practice_clips.h"

#include <algorithm>

#include "platform/startup_flags.h"
#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/live_effect_recording.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/metronome_clicks.h"
#include "audio_io/midi/midi_live_port_cntrl.h"
#include "render/playback_position.h"
#include "audio_io/playback/transport.h"
#include "document/timing/bar_count.h"
#include "document/timing/bar_positions.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_reveal_mark.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/layer_record.h"
#include "document/timing/markers.h"
#include "document/panel_refresh.h"
#include "document/tracks/track_beats.h"
#include "document/tracks/track_table.h"
#include "recognition/layer_changes.h"
#include "document/tracks/layer_operations.h"
#include "render/effects/effect_list_merge.h"
#include "render/effects/track_effect_edits.h"
#include "render/playback_state.h"
#include "sounds/layer_sounds.h"
#include "storage/fep_list.h"

bool PracticeTakeRecording = false;

namespace {

// A layer changed by live input since the take started.
constexpr uint32_t kLayerChangedByInput = 0x1000;
constexpr double kTakeEndBeats = 1.5;
constexpr uint32_t kSoundEffectType = 224;
constexpr size_t kMarkerTextBytes = 64;

DLLayer* TrackLayers(DLTrack* record) {
    return record != nullptr && record->tables != nullptr ? record->tables->layers : nullptr;
}

// The first FepCut of the current Fep that keeps practice takes, made (with its metronome) when there
// is none; its number (1-based) goes to *cutNumber. -1 when there is no current Fep or it cannot be made.
int32_t PracticeTrack(int32_t* cutNumber) {
    FepListEntry* entry = FepListEntryAt(CurrentFep);
    if (entry == nullptr) return -1;
    // The cut is recognised by its flag bit, not by its name, so a renamed one is still found. The
    // first flagged cut wins.
    for (uint8_t c = 0; c < entry->cutCount; ++c) {
        if ((entry->cuts[c].flags & kFepCutPracticeClips) == 0) continue;
        *cutNumber = c + 1;
        return entry->cuts[c].track;
    }
    int32_t cutIndex = -1;
    const int32_t track = FepCutAdd(CurrentFep, u"Practice Clips", 0, &cutIndex, 0, 1);
    DLTrack* record = DLTrackRecord(track);
    // The entry is fetched again after the add, so nothing below relies on the earlier pointer
    // once the list of cuts has changed. A failed add shows up here as a negative index or a
    // missing track record.
    entry = FepListEntryAt(CurrentFep);
    if (record == nullptr || cutIndex < 0 || entry == nullptr) return -1;
    DLInitMetronomeLayer(&record->metronomeLayer, nullptr);
    entry->cuts[cutIndex].flags |= kFepCutPracticeClips;
    entry->flags |= kFepShowCuts;
    *cutNumber = cutIndex + 1;
    return track;
}

bool HasSound(const LayerEffectList& list) {
    for (uint16_t k = 0; k < list.count; ++k) {
        if (EffectKeyType(list.entries[k].key) == kSoundEffectType) return true;
    }
    return false;
}

// Moves the device's input layer into the practice track: the track's other layers stop taking input,
// the layer (with the current track's sound) takes it, bound to the device. The layer, or null.
DLLayer* PracticeLayer(int32_t track, int32_t cutNumber, const DLLayer* source, InputDevice* device) {
    DLTrack* record = DLTrackRecord(track);
    DLLayer* layers = TrackLayers(record);
    for (uint16_t k = 0; layers != nullptr && k < record->layerCount; ++k) layers[k].flags &= ~kLayerSelected;
    DLAddLayer(source->id, false, track, DLCurrentTrack, false);
    DLLayer* layer = DLLayerById(source->id, track);
    if (layer == nullptr) return nullptr;
    layer->flags |= kLayerSelected;
    // When the practice track is itself the current track, the same id on the same track means
    // source and layer share one effect list, so there is nothing to copy and the merge is
    // skipped.
    if (track != DLCurrentTrack) {
        const LayerEffectList& from = source->effectLists[0];
        LayerEffectList& to = layer->effectLists[0];
        DLEffectListMerge(from.entries, from.count, &to.entries, &to.companions, &to.count, &to.capacity,
                          kEffectMergeReplace, HasSound(from), -1.0f, -1.0f);
    }
    RequestPanelRefresh();
    FepMarkModified(CurrentFep, cutNumber);
    if (device != nullptr) layer->settingWord = device->source.deviceId;
    return layer;
}

// The time of the track's last bar line when it has notes and bar lines, else 0.
float TakeStart(const DLTrack* record) {
    // The caller has already added the take's bar, so the last bar line is the one that opens it:
    // with the count raised from 4 to 5, index 4 is read. Without notes the take starts at 0
    // instead.
    if (record->noteLists[0].count == 0 || record->barCount == 0 || record->tables == nullptr) return 0.0f;
    return record->tables->barLineTimes[record->barCount - 1];
}

}  // namespace

// Gives for example "14:05:09 - Mar 07". If the text did not fit the buffer, strftime would return
// 0 and the result would be an empty string.
std::u16string PracticeTakeMarkerText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[kMarkerTextBytes] = {};
    const size_t n = std::strftime(text, sizeof text, "%T - %b %d", &local);
    return std::u16string(text, text + n);
}

// Works in two stages. The first picks track, layer and start time, either from the running
// playback or by preparing the practice cut with a fresh bar; the second resets the recording
// state around that time and is shared by both cases. Each early -1 comes before input-layer mode
// is switched on and before playback is started.
int32_t DLRecordPracticeClip(InputDevice* device) {
    if (AppIsActive == 0) return -1;
    if (!DLLiveNoteTable.empty()) DLLiveNoteTableReset(false);
    // A preview counts as nothing playing, so a note struck during one leads to a kept take.
    PlayingAlong = DLIsPlaying(1, nullptr, nullptr) && !PlaybackPreviewing.load() ? 1 : 0;
    int32_t track = -1;
    DLLayer* layer = nullptr;
    float t = 0.0f;
    if (PlayingAlong != 0) {
        layer = DLInputLayerOfDevice(device);
        t = DLPlaybackTime(0);
        // Times at or above this limit mean that playback has no position to record at.
        if (t >= kNoPlaybackTime) return -1;
        track = DLCurrentTrack;
    } else {
        DLTrack* current = DLCurrentTrackLoaded();
        if (current == nullptr) return -1;
        // A track without layers has no input layer to copy from, so the defaults are put in place
        // before the device's layer is asked for.
        if (current->layerCount == 0 && LayerApplyDefaults(-1, false) < 0) return -1;
        const DLLayer* source = DLInputLayerOfDevice(device);
        int32_t cutNumber = 0;
        track = source != nullptr ? PracticeTrack(&cutNumber) : -1;
        if (track < 0) return -1;
        // The source layer is asked for again, not reused from above, because PracticeTrack may
        // have added a cut and a track in between.
        layer = PracticeLayer(track, cutNumber, DLInputLayerOfDevice(device), device);
        DLTrack* record = DLTrackRecord(track);
        if (layer == nullptr || record == nullptr) return -1;
        // The bar has to be added before TakeStart runs, since that reads the last bar line; in
        // the other order the take would start on the previous last bar.
        DLSetBarCount(static_cast<uint32_t>(track), record->barCount + 1, 0.0f);
        t = TakeStart(record);
        PlayingAlong = 0;
        InputRecordingInProgress = true;
    }
    DLTrack* record = DLTrackRecord(track);
    // This is the first null check for a take that plays along; the other branch has already made
    // both checks.
    if (layer == nullptr || record == nullptr) return -1;

    // The take starts at t on the track.
    DLDefaultKeySettings(device, layer->id);
    DLEnsureLayerSound(layer, false);
    layer->flags &= ~kLayerChangedByInput;
    // Negative values stand for nothing pending, so no refresh or extent left from an earlier take
    // carries over into this one.
    PendingLayerRefreshTime = -1.0f;
    PendingExtentEnd = -1.0f;
    FinishRequested = 0;
    DLSetInputLayerMode(true, false);
    {
        // The stop time, the note index and the track belong together, so they change under one
        // hold of the lock. The block ends before the marker is added to keep the lock order.
        EditLockGuard lock;
        // The limit is counted in beats at the take's start: with t = 10 s and a beat of 0.5 s the
        // stop falls at 10.75 s.
        TimedStop = static_cast<float>(t + kTakeEndBeats * DLTrackBeatDuration(t, track));
        DLLiveNoteTableReset(true);
        // Live notes are appended to the track's list, so its present length is the index of the
        // take's first note: with 12 notes stored, the take begins at index 12.
        FirstLiveNoteIndex = static_cast<int32_t>(record->noteLists[0].count);
        InputRecordingFirstNote = FirstLiveNoteIndex;
        InputLayerTrack = track;
        LiveEffectRecordCount = 0;
    }
    // The take's bar is marked with the local time (the marker takes the documents lock, which comes
    // before the edit lock).
    if (PlayingAlong == 0) {
        const std::u16string name = PracticeTakeMarkerText(std::time(nullptr));
        const float bar = t <= 0.0f ? 0.0f : static_cast<float>(DLBarContainingTime(track, t) + 1);
        MarkerAdd(name.c_str(), record->metronomeLayer.colour, track, bar);
    }
    DLFreeClickNotes();
    if (PlayingAlong == 0) {
        // Raised before playback starts, so the busy check already sees a recording take while the
        // transport is starting.
        PracticeTakeRecording = true;
        DLStartPlayback(false, nullptr, false, false, false, false, false, false, track, t, -1.0f, 0.0f);
    }
    if (device != nullptr && device->portController != nullptr) device->portController->ResetMpeState();
    // The position is held in whole hundredths of a second, with the rest cut off: 12.5 s becomes
    // 1250.
    PlayPosition = static_cast<int32_t>(t * 100.0f);
    return 1;
}
