// Live note, controller and MPE input (see live_note_input.h).
#include "audio_io/input_layers/live_note_input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/input_panel.h"
#include "audio_io/input_layers/input_panel_rows.h"
#include "audio_io/input_layers/live_effect_apply.h"
#include "audio_io/input_layers/live_note_table.h"
#include "audio_io/input_layers/midi_learn.h"
#include "audio_io/input_layers/practice_clips.h"
#include "document/analysis/input_activity.h"
#include "audio_io/midi/midi_input_start.h"
#include "document/document_changes.h"
#include "render/playback_position.h"
#include "document/timing/playback_start_time.h"
#include "document/selection/edit_lock.h"
#include "sounds/instrument_entries.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_beats.h"
#include "document/tracks/track_extent.h"
#include "document/notes/note_splitting.h"
#include "document/tracks/track_table.h"
#include "document/analysis/midi_learn_state.h"
#include "gui/toolkit/controller_slider_moves.h"
#include "gui/toolkit/panel_records.h"
#include "gui/toolkit/pending_midi_command.h"
#include "platform/clocks.h"
#include "document/effects/effect_entry.h"
#include "sounds/layer_sounds.h"
#include "document/effects/palette_entry.h"
#include "sounds/panel_row_types.h"
#include "sounds/sound_notes.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

constexpr uint32_t kShiftPitchType = 15;
constexpr uint32_t kLevelType = 6;
constexpr uint32_t kPaletteGroupPanelType = 5;
// Compared with a difference of GetTime100ths readings, so 200 stands for two seconds.
constexpr uint32_t kMidiStartGrace100ths = 200;

// A null device counts as not MPE, so callers may pass one straight through.
bool MpeMode(const InputDevice* device) { return device != nullptr && (device->flags & kInputDeviceMpe) != 0; }

// The table test comes before the flags are read, so a pointer that has left the table is not
// dereferenced here.
bool Usable(const InputDevice* device) {
    return device != nullptr && InputDeviceInTable(device) && (device->flags & kInputDeviceOff) == 0;
}

// The stored position of a controller on a channel: per channel in MPE mode, else channel 0.
uint16_t& StoredPosition(InputDevice* device, uint32_t controller, uint32_t channel) {
    // The masks keep both indexes inside the array. Outside MPE mode the channels share slot 0, so
    // the last message on any channel wins.
    return device->positions[controller & 127][MpeMode(device) ? (channel & 15) : 0];
}

DLTrack* ArmedTrackRecord() { return InputLayerTrack >= 0 ? DLTrackRecord(InputLayerTrack) : nullptr; }

DLLayer* TrackLayers(DLTrack* record) {
    return record != nullptr && record->tables != nullptr ? record->tables->layers : nullptr;
}

bool IsInputLayer(const DLLayer& layer) { return (layer.flags & kLayerSelected) != 0; }

// A null device stands for notes that came from no input device; it matches sources of kind
// kInputKindNone.
bool SameDevice(const InputSource& source, const InputDevice* device) {
    if (device == nullptr) return source.kind == kInputKindNone;
    return source.kind == device->source.kind && source.deviceId == device->source.deviceId;
}

// The key settings of the device's current block for the layer: its entry's, else the master entry's.
const KeySetting* KeySettingsFor(const InputDevice* device, uint16_t layerId) {
    // Returns the standard or the MPE block according to the device's current mode. A layer entry
    // that holds just the other block does not count, and the search goes on to entry 0. Null
    // means neither entry has the block. The lookups pass false, so none is created, which is what
    // makes the const_cast harmless.
    if (device == nullptr) return nullptr;
    const bool mpe = MpeMode(device);
    InputDevice* mutableDevice = const_cast<InputDevice*>(device);
    for (const uint16_t id : {layerId, uint16_t{0}}) {
        const InputAssignment* entry = InputDeviceLayerEntry(mutableDevice, id, false);
        if (entry == nullptr) continue;
        const KeySetting* settings = mpe ? entry->keysMpe.get() : entry->keysStandard.get();
        if (settings != nullptr) return settings;
    }
    return nullptr;
}

// Controllers below 64 and controller 124 are stored in 14 bits, the others in 7. Dividing a
// stored position by this gives a fraction from 0 to 1.
float FullScaleOf(uint32_t controller) { return controller < 64 || controller == 124 ? 16383.0f : 127.0f; }

// A layer's settingWord holds the id of its bound device; 0 means the layer is free.
void BindLayer(DLLayer& layer, InputDevice* device) {
    layer.settingWord = device->source.deviceId;
    InstrumentDefSyncFromLayer(layer.id);
    DLSelectInputDevice(device, true);
}

// Whether the input layer plays a note of the device, binding it on the way when it is free.
bool LayerPlaysFor(DLTrack* record, DLLayer& layer, InputDevice* device) {
    // A device claims each free input layer it meets. A layer bound to another MIDI device is
    // taken over only when no other input layer is free or already belongs to this device. With
    // layers A (bound to 7) and B (free), device 9 is refused by A and binds B; a later device 11
    // then finds nothing free, takes A, and is refused by B because A is now its own.
    if (device == nullptr) return true;
    if (device->source.kind != kInputKindMidi) return false;
    if (layer.settingWord == device->source.deviceId) return true;
    if (layer.settingWord == 0) {
        BindLayer(layer, device);
        return true;
    }
    const InputDevice* bound = InputDeviceById(layer.settingWord);
    if (bound != nullptr && bound->source.kind != kInputKindMidi) return false;
    DLLayer* layers = TrackLayers(record);
    for (uint16_t k = 0; k < record->layerCount; ++k) {
        const DLLayer& other = layers[k];
        if (&other == &layer || !IsInputLayer(other)) continue;
        if (other.settingWord == 0 || other.settingWord == device->source.deviceId) return false;
    }
    BindLayer(layer, device);
    return true;
}

// The loop range of a live recording when it wraps: (s, e) with e > s + 1 ms and the playback start
// before e less 1 ms.
bool LiveLoopRange(float* s, float* e) {
    // The two outputs may be left unset when this returns false, so callers must test the result
    // before using them.
    if (!DLLiveRecordingActive() || !PlaybackLoopingOn) return false;
    CurrentFepTimeRange(s, e);
    return *e > *s + 0.001f && DLPlaybackStartTime(false) < *e - 0.001;
}

}  // namespace

// Gives the index into a live note's positions and into the three key settings. 3 means the
// controller has neither, so callers test for less than 3 before indexing. The kinds of
// DLInputControl arrive here with 110 added: kind 10 as 120, kind 13 as 123, kind 14 as 124, and
// kind 15 as 125, which has no dimension.
uint32_t DLExpressionDimension(uint32_t controller) {
    switch (controller) {
    case 124: return 0;
    case 120:
    case 123: return 1;
    case 74: return 2;
    default: return 3;
    }
}

bool DLLiveRecordingActive() { return InputLayerTrack >= 0; }

// Times in the past are kept; a time more than 0.1 s ahead of playback, or no time at all, becomes
// the playback time. At playback time 5.0, 5.08 stays and 5.2 becomes 5.0. False means there is
// still no usable time, and the caller must drop the message or stop working with it.
bool DLClampInputTime(float* time) {
    const float now = DLPlaybackTime(0);
    if (*time > now + 0.1f || *time >= kNoInputTime) *time = now;
    return *time < kNoInputTime;
}

// Without a note the time is folded into the loop: with a loop from 2 to 6, time 11 gives 11 - 4 *
// trunc(9 / 4) = 3. With a note the time is measured from the note's own unwrapped start, so the
// result cannot jump back before the note: a note at 5 with sourceStart 9 released at 10.5 gives
// 6.5, past the loop end.
float DLLoopWrapTime(const DLNote* note, float time) {
    float s = 0.0f;
    float e = 0.0f;
    if (!LiveLoopRange(&s, &e) || time < e) return time;
    if (note != nullptr) return note->start + (time - note->sourceStart);
    return time - (e - s) * std::trunc((time - s) / (e - s));
}

// A TimedStop of 0 means no stop is set, and input does not create one. Otherwise the stop moves
// to one and a half beats after the playback time: with beats of 0.5 s at time 10 it becomes
// 10.75. The event's own time serves when there is no playback time.
void DLPushTimedStop(float time) {
    if (!DLLiveRecordingActive() || TimedStop == 0.0f) return;
    const float now = DLPlaybackTime(0);
    const float base = now < kNoPlaybackTime ? now : time;
    TimedStop = static_cast<float>(base + 1.5 * DLTrackBeatDuration(base, InputLayerTrack));
}

// Entries already marked released are passed over, so a key struck again before its old entry is
// gone is treated as a new note. The index holds only until the table next changes.
int32_t DLFindLiveNote(uint16_t layerId, const InputDevice* device, uint32_t key, uint32_t channel, int32_t track) {
    for (size_t k = 0; k < DLLiveNoteTable.size(); ++k) {
        const DLLiveNote& live = DLLiveNoteTable[k];
        if (live.released == 0 && static_cast<int32_t>(live.track) == track && live.layerId == layerId &&
            SameDevice(live.device, device) && live.key == key && live.channel == channel) {
            return static_cast<int32_t>(k);
        }
    }
    return -1;
}

// Looks for the best layer in order of preference. Among input layers it tries one bound to this
// device, then one bound to a MIDI device, then one bound to a device of kind none, then any.
// After that the first three tests are repeated over the layers without regard to selection, and
// the first layer is the last resort. Null comes back only when the track has no layers.
DLLayer* DLInputLayerOfDevice(const InputDevice* device) {
    DLTrack* record = DLTrackRecord(-1);
    DLLayer* layers = TrackLayers(record);
    if (layers == nullptr || record->layerCount == 0) return nullptr;
    const auto boundTo = [&](const DLLayer& layer, int test) {
        const InputDevice* bound = InputDeviceById(layer.settingWord);
        switch (test) {
        case 0: return device != nullptr && layer.settingWord == device->source.deviceId;
        case 1: return bound != nullptr && bound->source.kind == kInputKindMidi;
        default: return bound != nullptr && bound->source.kind == kInputKindNone;
        }
    };
    for (int test = 0; test < 4; ++test) {
        for (uint16_t k = 0; k < record->layerCount; ++k) {
            if (IsInputLayer(layers[k]) && (test == 3 || boundTo(layers[k], test))) return &layers[k];
        }
    }
    for (int test = 0; test < 3; ++test) {
        for (uint16_t k = 0; k < record->layerCount; ++k) {
            if (boundTo(layers[k], test)) return &layers[k];
        }
    }
    return &layers[0];
}

// An entry whose changes have not been rendered yet must outlive its key, so it is only marked
// released and LiveNotesChanged is raised for the tick. An entry with nothing pending is removed
// at once, which shifts the table indexes behind it.
void DLReleaseLiveNote(uint16_t layerId, const InputDevice* device, uint32_t key, uint32_t channel, int32_t track) {
    const int32_t index = DLFindLiveNote(layerId, device, key, channel, track);
    if (index < 0) return;
    if (DLLiveNoteTable[index].changed == 0) {
        DLLiveNoteRemove(static_cast<uint32_t>(index));
    } else {
        DLLiveNoteTable[index].released = 1;
        LiveNotesChanged = 1;
    }
}

namespace {

// Deletes note index of the track; the live notes of later notes of that track follow it down.
void DeleteTrackNote(uint32_t index, int32_t track) {
    // Deleting note 6 turns a live note's index 9 into 8 and leaves 4 alone. An entry that points
    // at the deleted note itself is not corrected, so the caller must point it elsewhere or remove
    // it.
    DLDeleteNote(index, track, 0, 0, true);
    for (DLLiveNote& other : DLLiveNoteTable) {
        if (static_cast<int32_t>(other.track) == track && other.noteIndex > index) --other.noteIndex;
    }
}

// A note kept at its release ends there (when at least a step of it lies after the release) and loses
// what it holds before the playback start (at least a step of it): each cut splits the note, the part
// that goes is deleted.
void TrimKeptNote(DLTrack* record, DLLiveNote* live, float release, int32_t track) {
    // Both cuts work on list 0 of the track. The note pointer is fetched again after the first
    // cut, because splitting and deleting change the list.
    const double step = record->timeStep;
    DLNoteList& list = record->noteLists[0];
    DLNote* note = &list.notes[live->noteIndex];
    const double length = note->placementEnd - note->placementStart;
    // Either a note longer than a step by 50 ms or a remainder of a full step allows the cut. With
    // a step of 0.01, a note from 2.0 to 3.0 released at 2.4 is split there, and the part from 2.4
    // to 3.0 is deleted.
    if (release + 0.001f <= note->placementEnd && std::max(length - 0.05, double{note->placementEnd - release}) >= step) {
        const uint32_t before = list.count;
        // The split appends the later part to the list. The count is checked as well as the
        // result, since deleting the last note when nothing was appended would remove an unrelated
        // one.
        if (DLSplitNote(2, static_cast<int32_t>(live->noteIndex), kSplitNoLock, track, kSplitAppend, kSplitUnsnapped,
                        kSplitRoundNearest, release) == 1 &&
            list.count > before) {
            DeleteTrackNote(list.count - 1, track);
        }
    }
    const float start = static_cast<float>(std::max(0.0, DLPlaybackStartTime(true)));
    note = &list.notes[live->noteIndex];
    // Both sides of the playback start must hold at least a step, or the note stays whole. With
    // start 2.0 and step 0.01, a note from 1.5 to 3.0 is cut and keeps 2.0 to 3.0.
    if (note->placementStart + step > start || note->placementEnd - step < start) return;
    const uint32_t before = list.count;
    if (DLSplitNote(2, static_cast<int32_t>(live->noteIndex), kSplitNoLock, track, kSplitAppend, kSplitUnsnapped,
                    kSplitRoundNearest, start) != 1 ||
        list.count <= before) {
        return;
    }
    // The part after the start went to the end of the list; the part before it goes.
    const uint32_t kept = list.count - 1;
    // The live note is moved to the kept part before the deletion, so that DeleteTrackNote can
    // correct its index with the others. In a list of 10 notes with the live one at 6, the kept
    // part lands at 10, and deleting 6 brings the index to 9.
    const uint32_t gone = live->noteIndex;
    live->noteIndex = kept;
    DeleteTrackNote(gone, track);
}

}  // namespace

// Ends a live note at the given time. True means its entry is still in the table and the caller
// has to release it. False means the index was not valid, or the note was dropped and its entry
// removed; in that second case the index steps back by one, so a loop counting upwards does not
// skip the next entry.
bool DLFinishLiveNote(float time, int32_t* index, bool recording, int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || index == nullptr || *index < 0 ||
        *index >= static_cast<int32_t>(DLLiveNoteTable.size())) {
        return false;
    }
    DLLiveNote& live = DLLiveNoteTable[*index];
    DLNote* note = live.noteIndex < record->noteLists[0].count ? &record->noteLists[0].notes[live.noteIndex] : nullptr;
    // When the call is not for a recording, the note is left as it is and just the track's extent
    // follows the time.
    if (!recording) {
        if (time < kNoInputTime) DLTrackUpdateExtent(static_cast<uint16_t>(track), time);
        return true;
    }
    // The cut uses the time wrapped into the loop, while the track's extent further down is
    // updated with the unwrapped one.
    const float tl = DLLoopWrapTime(note, time);
    const double p = std::max(0.0, DLPlaybackStartTime(false));
    const double step = record->timeStep;
    // A note is kept when its release does not fall before the playback start and its end lies
    // more than a step after time zero. With playback starting at 4.0, a key let go at 3.5 leaves
    // no note.
    if (note != nullptr && tl >= p && note->placementEnd >= step + 0.001) {
        TrimKeptNote(record, &live, tl, track);
        if (time < kNoInputTime) DLTrackUpdateExtent(static_cast<uint16_t>(track), time);
        return true;
    }
    // The index is copied out first, because the reference into the live-note table no longer
    // stands for this entry once it is removed. Removing the entry before the loop also keeps it
    // out of the correction.
    const uint32_t removed = live.noteIndex;
    if (note != nullptr) DLDeleteNote(removed, track, 0, 0, true);
    DLLiveNoteRemove(static_cast<uint32_t>(*index));
    --*index;
    for (DLLiveNote& other : DLLiveNoteTable) {
        if (static_cast<int32_t>(other.track) == track && other.noteIndex > removed) --other.noteIndex;
    }
    return false;
}

// Gives a device starting key settings for layer ids 3, 31, 32, 33, 36 and 37; other layers are
// left alone. A layer that already has either block keeps it. Otherwise both blocks are written to
// the layer's entry and also to entry 0, replacing what entry 0 held, and layers without settings
// of their own then fall back on those.
void DLDefaultKeySettings(InputDevice* device, uint16_t layerId) {
    if (device == nullptr) return;
    const uint32_t type = layerId;
    const bool percussion = type == 31 || type == 32 || type == 33 || type == 36 || type == 37;
    if (!percussion && type != 3) return;
    const float vibratoFull = PaletteEntrySliderValue(1, 0, 0, 1.0f);
    // Expresses a depth of 0.1 as a percentage of the slider's full value: a full value of 0.5
    // gives 20. The zero test avoids a division by zero.
    const float second = vibratoFull != 0.0f ? 0.1f / vibratoFull * 100.0f : 0.0f;
    // Each row is an amount and an on flag, in the order of DLExpressionDimension. The first
    // amount is later divided by 96, the other two by 100. The third standard setting starts
    // switched off, so DLApplyController ignores that dimension outside MPE mode.
    const KeySetting mpe[3] = {{percussion ? 0.0f : 4.0f, 1}, {20.0f, 1}, {100.0f, 1}};
    const KeySetting standard[3] = {{percussion ? 0.0f : 1.0f, 1}, {second, 1}, {100.0f, 0}};
    InputAssignment* layerEntry = InputDeviceLayerEntry(device, layerId, false);
    if (layerEntry != nullptr && (layerEntry->keysMpe != nullptr || layerEntry->keysStandard != nullptr)) return;
    for (InputAssignment* entry : {InputDeviceLayerEntry(device, 0, true), InputDeviceLayerEntry(device, layerId, true)}) {
        if (entry == nullptr) continue;
        entry->keysMpe = std::make_unique<KeySetting[]>(3);
        entry->keysStandard = std::make_unique<KeySetting[]>(3);
        std::copy(mpe, mpe + 3, entry->keysMpe.get());
        std::copy(standard, standard + 3, entry->keysStandard.get());
    }
}

// Starts one note on each input layer that plays for the device. A null device is allowed and
// skips the device checks. True means the message was taken, even if it only taught a key or no
// layer made a note.
bool DLInputNoteOn(InputDevice* device, uint32_t key, uint32_t velocity, uint32_t channel, uint32_t zone, float time) {
    if (device != nullptr && !InputDeviceInTable(device)) return false;
    if (device != nullptr && (device->flags & kInputDeviceOff) != 0) return false;
    // A device with neither MPE flag set that sends a note before MIDI input has started, or
    // within two seconds after, is switched off. The flag persists, so its later notes are refused
    // by the test above.
    if (device != nullptr && (device->flags & (kInputDeviceMpe | kInputDeviceMpeOff)) == 0) {
        const int32_t now = static_cast<int32_t>(GetTime100ths());
        if (MidiStartTime == -1 || now - MidiStartTime < static_cast<int32_t>(kMidiStartGrace100ths)) {
            device->flags |= kInputDeviceOff;
            return false;
        }
    }
    if (!MpeMode(device)) zone = 0;
    if (device != nullptr) {
        InputPanelFlashRow(static_cast<uint32_t>(InputDeviceIndex(device)));
        // Once a device has played a note, its controllers act on its own live notes and on the
        // input layers bound to it, no longer on everything.
        device->flags = (device->flags & ~kInputDeviceSentTimbre) | kInputDevicePlayed;
    }
    if (IsMidiLearnActive()) {
        DLLearnKey(device, key);
        return true;
    }
    // Outside a live recording the note has to start a practice clip first; a negative result
    // means that failed. The armed track is read after this call, since no track was armed before
    // it.
    if (!DLLiveRecordingActive() && DLRecordPracticeClip(device) < 0) return false;
    DLTrack* record = ArmedTrackRecord();
    if (record == nullptr || !DLClampInputTime(&time)) return false;
    if (time < std::max(0.0f, PlaybackStartTime)) return false;
    float tl = DLLoopWrapTime(nullptr, time);
    // A note struck within the last eighth of a beat before the loop end is meant for the next
    // pass. With a loop from 2 to 6 and beats of 0.5 s the limit is 5.9375, so 5.95 becomes 1.95,
    // which a step of 0.125 then rounds to 2.0.
    if (DLIsLoopPlayback()) {
        float s = 0.0f;
        float e = 0.0f;
        CurrentFepTimeRange(&s, &e);
        if (tl > e - DLTrackBeatDuration(tl, InputLayerTrack) / 8.0) tl -= e - s;
    }
    DLPushTimedStop(time);
    EditLockGuard lock;
    DLLayer* layers = TrackLayers(record);
    const int32_t track = InputLayerTrack;
    if (layers == nullptr) return true;
    // If the armed track has no input layer, one is picked and marked so that the note sounds
    // somewhere. This is done only when the armed track is also the current one.
    bool anySelected = false;
    for (uint16_t k = 0; k < record->layerCount; ++k) anySelected = anySelected || IsInputLayer(layers[k]);
    if (!anySelected && DLCurrentTrack == track) {
        if (DLLayer* own = DLInputLayerOfDevice(device)) own->flags |= kLayerSelected;
    }
    // The start goes to the nearest step, and the provisional length is about a second in whole
    // steps, at least one. A step of 0.3 gives 0.9 and a step of 2 gives 2. The fallback of 0.01
    // avoids dividing by zero.
    const double step = record->timeStep > 0.0 ? record->timeStep : 0.01;
    const float start = static_cast<float>(std::round(tl / step) * step);
    const float length = static_cast<float>(std::max(1.0, std::round(1.0 / step)) * step);
    for (uint16_t k = 0; k < record->layerCount; ++k) {
        DLLayer& layer = layers[k];
        // The selection is tested first because LayerPlaysFor may bind the layer, and a layer that
        // is not an input layer must not be bound.
        if (!IsInputLayer(layer) || !LayerPlaysFor(record, layer, device)) continue;
        DLDefaultKeySettings(device, layer.id);
        DLEnsureLayerSound(&layer, !InputRecordingInProgress);
        // A repeated note-on for a key that is still held does not put a second note on the layer.
        if (DLFindLiveNote(layer.id, device, key, channel, track) >= 0) continue;
        // The key's effects and sounds on the device: the master entry's (made when missing), then the
        // layer's own.
        const std::vector<EffectEntry>* masterKeys = nullptr;
        const std::vector<EffectEntry>* layerKeys = nullptr;
        // The key indexes a table of 128 entries, so larger keys go without effects and sounds of
        // their own.
        if (device != nullptr && key < 128) {
            if (const InputAssignment* master = InputDeviceLayerEntry(device, 0, true)) masterKeys = &master->keys[key];
            if (const InputAssignment* own = InputDeviceLayerEntry(device, layer.id, false)) layerKeys = &own->keys[key];
        }
        const auto listOf = [](const std::vector<EffectEntry>* keys) {
            return keys != nullptr && !keys->empty() ? keys->data() : nullptr;
        };
        const auto countOf = [](const std::vector<EffectEntry>* keys) {
            return static_cast<uint16_t>(keys != nullptr ? keys->size() : 0);
        };
        const int32_t which = device != nullptr ? static_cast<int32_t>(device->source.kind) : kSoundNoteNoLayerList;
        float duration = length;
        const int32_t index = DLMakeSoundNote(track, &duration, nullptr, layer.id, listOf(masterKeys), countOf(masterKeys),
                                              listOf(layerKeys), countOf(layerKeys), which, false, nullptr, true, start,
                                              0.0f, static_cast<float>(key));
        if (index < 0) continue;
        InputSource none;
        const int32_t live = DLAddLiveNote(layer.id, device != nullptr ? &device->source : &none,
                                           static_cast<uint8_t>(key), static_cast<uint8_t>(channel), zone,
                                           static_cast<uint32_t>(index), static_cast<uint32_t>(track));
        if (live < 0) {
            // No room for its live note: the note cannot be followed, so it goes again.
            DLDeleteNote(static_cast<uint32_t>(index), track, 0, 0, true);
            continue;
        }
        // Both calls need the entry just added: the first is given its index, the second finds it
        // by device, key and channel. Controllers already off their rest position are applied
        // first, then the velocity as kind 15. DLInputControl takes the edit lock again while it
        // is held here, and it does nothing for a null device.
        DLApplyControllerPositions(time, device, channel, live);
        DLInputControl(device, 15, static_cast<int32_t>(velocity), -1, static_cast<int32_t>(key), channel, zone, 0,
                       time);
        // Keeps the unwrapped time in the source range: a key struck at 11 and placed at 3 adds 8.
        // DLLoopWrapTime measures the release from this value.
        if (static_cast<uint32_t>(index) < record->noteLists[0].count) {
            DLNote& note = record->noteLists[0].notes[index];
            note.sourceStart += time - tl;
            note.sourceEnd += time - tl;
        }
        // Marks the note for rendering, and also makes DLReleaseLiveNote keep the entry if the key
        // goes up before the next tick.
        DLLiveNoteTable[live].changed = 1;
        LiveNotesChanged = 1;
    }
    return true;
}

// Ends the key's live note on each input layer. While MIDI learn is active nothing is finished,
// just as note-on makes no note then.
bool DLInputNoteOff(InputDevice* device, uint32_t key, uint32_t channel, uint32_t zone, float time) {
    if (device != nullptr && (device->flags & kInputDeviceOff) != 0) return false;
    DLDetectMpe(device, channel, zone);
    if (IsMidiLearnActive()) return true;
    DLTrack* record = ArmedTrackRecord();
    if (record == nullptr || !DLClampInputTime(&time)) return false;
    DLPushTimedStop(time);
    EditLockGuard lock;
    DLLayer* layers = TrackLayers(record);
    const int32_t track = InputLayerTrack;
    std::vector<uint32_t> kept;
    for (uint16_t k = 0; layers != nullptr && k < record->layerCount; ++k) {
        if (!IsInputLayer(layers[k])) continue;
        int32_t live = DLFindLiveNote(layers[k].id, device, key, channel, track);
        if (live < 0) continue;
        // The note index is collected before the release, because the release may remove the entry
        // it is read from. A note that DLFinishLiveNote dropped is not collected; its entry is
        // already gone.
        if (DLFinishLiveNote(time, &live, InputRecordingInProgress, track)) {
            kept.push_back(DLLiveNoteTable[live].noteIndex);
            DLReleaseLiveNote(layers[k].id, device, key, channel, track);
        }
    }
    // The kept notes now end where their keys went up: their images follow (on the current track).
    if (!kept.empty() && track == DLCurrentTrack) {
        // The record points into the local vector, so the indexes are valid only during the
        // announcement.
        DocumentChangeRecord released{DocumentChange::LiveNoteImagesStale, track};
        released.count = static_cast<int32_t>(kept.size());
        released.indexMap = kept.data();
        AnnounceDocumentChange(released);
    }
    return true;
}

// Handles the messages that are not numbered controllers; adding 110 to the kind gives them
// controller numbers from 120 up, so both sorts share the position table and DLApplyController.
bool DLInputControl(InputDevice* device, uint32_t kind, int32_t value, int32_t master, int32_t key,
                    uint32_t channel, uint32_t zone, uint32_t role, float time) {
    if (!Usable(device) || !DLClampInputTime(&time)) return false;
    DLPushTimedStop(time);
    if (!MpeMode(device)) zone = role = 0;
    const uint32_t controller = kind + 110;
    bool changed = false;
    // Kind 10 belongs to a single key and therefore has no stored channel position. A master value
    // of 0 or more is stored in place of the message's own; with master -1 and role 2 the value is
    // kept on the live notes alone, if at all.
    if (kind >= 11 && kind <= 15 && channel < 16 && !(master == -1 && role == 2)) {
        uint16_t& stored = StoredPosition(device, controller, channel);
        const uint16_t wanted = static_cast<uint16_t>(master >= 0 ? master : value);
        changed = stored != wanted;
        stored = wanted;
    }
    if (IsMidiLearnActive()) {
        DLLearnController(device, controller, false);
        return true;
    }
    // Kinds such as 11 and 12 end here, with their position stored but no note touched.
    if (kind != 10 && kind != 13 && kind != 14 && kind != 15) return true;
    EditLockGuard lock;
    const uint32_t dimension = DLExpressionDimension(controller);
    for (size_t k = 0; k < DLLiveNoteTable.size(); ++k) {
        DLLiveNote& live = DLLiveNoteTable[k];
        if (static_cast<int32_t>(live.track) != InputLayerTrack || !SameDevice(live.device, device) ||
            live.channel != channel) {
            continue;
        }
        // Without a zone only the live note of the given key is reached. With one, the notes of
        // that zone on the channel are, and role 1 lifts the zone test but not the channel test.
        if (zone == 0) {
            if (static_cast<int32_t>(live.key) != key || live.zone != 0) continue;
        } else if (live.zone != zone && role != 1) {
            continue;
        }
        // The dimension test guards the array of three positions. Kind 15 has no dimension, so a
        // velocity stores nothing here and is applied from the channel's stored position, with -1
        // as the value.
        if ((role == 2 || kind == 10 || kind == 15) && dimension < 3) live.positions[dimension] = static_cast<uint16_t>(value);
        const int32_t applied = (kind == 10 || zone != 0) && dimension < 3 ? live.positions[dimension] : -1;
        DLApplyController(time, device, static_cast<int32_t>(k), controller, channel, applied, true, false);
    }
    // The pass for the layers as a whole, with no live note, runs only when the stored position
    // really changed.
    if (changed) DLApplyController(time, device, -1, controller, channel, -1, true, false);
    return true;
}

bool DLInputController(InputDevice* device, uint32_t controller, int32_t value, int32_t master, uint32_t /*bits*/,
                       uint32_t channel, uint32_t zone, uint32_t role, float time) {
    if (!Usable(device)) return false;
    // Detection runs before the mode is tested below, so a change it makes to the MPE flags
    // already counts for this message.
    if (controller == 74) {
        device->flags |= kInputDeviceSentTimbre;
        DLDetectMpe(device, channel, zone);
    }
    if (!MpeMode(device)) zone = role = 0;
    bool changed = false;
    // The position is stored before learning and before the time check, so a controller moved
    // while nothing plays still affects notes struck later through DLApplyControllerPositions.
    if (controller < 120 && channel < 16 && !(master == -1 && role == 2)) {
        uint16_t& stored = StoredPosition(device, controller, channel);
        const uint16_t wanted = static_cast<uint16_t>(master >= 0 ? master : value);
        changed = stored != wanted;
        stored = wanted;
    }
    if (IsMidiLearnActive()) {
        DLLearnController(device, controller, false);
        return true;
    }
    if (!DLClampInputTime(&time)) return false;
    DLPushTimedStop(time);
    // For these controllers the message goes no further than the stored position and the timed
    // stop.
    if (controller == 68 || controller == 70 || controller == 72 || controller == 73 || controller == 84) return true;
    EditLockGuard lock;
    if (controller == 74) {
        for (size_t k = 0; k < DLLiveNoteTable.size(); ++k) {
            DLLiveNote& live = DLLiveNoteTable[k];
            if (!SameDevice(live.device, device) || live.channel != channel) continue;
            // Role 1 reapplies each note's own position together with the newly stored channel
            // position. Other roles in a zone replace the note's own position first. Without a
            // zone the stored position alone is used.
            if (zone != 0 && role == 1) {
                DLApplyController(time, device, static_cast<int32_t>(k), 74, channel, live.positions[2], true, false);
            } else if (zone != 0) {
                if (live.zone != zone) continue;
                live.positions[2] = static_cast<uint16_t>(value);
                DLApplyController(time, device, static_cast<int32_t>(k), 74, channel, live.positions[2], true, false);
            } else {
                DLApplyController(time, device, static_cast<int32_t>(k), 74, channel, -1, true, false);
            }
        }
        if (changed) DLApplyController(time, device, -1, 74, channel, -1, true, false);
        return true;
    }
    // A device that has played notes steers its own notes only; one that has not steers the live
    // notes of the current track whichever device they came from.
    const bool ownNotesOnly = (device->flags & kInputDevicePlayed) != 0;
    for (size_t k = 0; k < DLLiveNoteTable.size(); ++k) {
        const DLLiveNote& live = DLLiveNoteTable[k];
        if (static_cast<int32_t>(live.track) != DLCurrentTrack) continue;
        if (ownNotesOnly && (!SameDevice(live.device, device) || (MpeMode(device) && live.channel != channel) ||
                             live.zone != zone)) {
            continue;
        }
        DLApplyController(time, device, static_cast<int32_t>(k), controller, channel, -1, true, false);
    }
    // Unlike the passes above this one always runs. An unchanged position is passed as false for
    // the layers, so it skips the layers' effects but still reaches commands and panel sliders.
    DLApplyController(time, device, -1, controller, channel, -1, changed, false);
    return true;
}

// The values are not used; the message only counts as activity that pushes the timed stop back.
bool DLInputDataEntry(InputDevice* device, uint32_t /*number*/, uint32_t /*rpn*/, int32_t /*value*/,
                      uint32_t /*channel*/, uint32_t /*zone*/, uint32_t /*role*/, float time) {
    if (!Usable(device)) return false;
    if (!DLClampInputTime(&time)) return false;
    DLPushTimedStop(time);
    return true;
}

// Turns a controller fraction into an effect value. Shift pitch is centred: 0.5 gives 0 and 1
// gives 9830.4.
float DLControllerEffectValue(uint64_t effectKey, float fraction, uint8_t option) {
    switch (EffectKeyType(effectKey)) {
    case kShiftPitchType: return (fraction - 0.5f) * 786432.0f / 40.0f;
    case kLevelType: {
        // The factor takes off 10 for each halving of the argument. The fraction 1 gives an
        // argument of 1 and a value of 10; the fraction 0 gives 0.018453 and about -47.6. The
        // small offset keeps the logarithm finite at 0.
        const double argument = 0.981547 * fraction + 0.018453;
        return static_cast<float>(10.0 + 33.21928 * (argument > 0.0 ? std::log10(argument) : 0.0));
    }
    default: return PaletteEntrySliderValue(effectKey, option, 1, fraction);
    }
}

// Scales a raw position about its rest point: 8192, 64 or 0 for the three dimensions. An amount of
// 4 turns 16383 into 8192 + 8191 * 4 / 96, cut to 8533; an amount of 20 turns 127 into 76. Without
// settings or a dimension the value passes unchanged.
int32_t DLScaleByKeySettings(const InputDevice* device, uint16_t layerId, uint32_t dimension, int32_t v) {
    const KeySetting* settings = KeySettingsFor(device, layerId);
    if (settings == nullptr || dimension > 2) return v;
    const float amount = settings[dimension].value;
    switch (dimension) {
    case 0: return static_cast<int32_t>(8192 + (v - 8192) * std::round(amount) / 96.0f);
    case 1: return static_cast<int32_t>(64 + (v - 64) * amount / 100.0f);
    default: return static_cast<int32_t>(v * amount / 100.0f);
    }
}

// Applies one controller position to the effects assigned to it. A liveNote of -1 means no
// particular note, and a value of -1 means the stored channel position alone. False means the
// device or controller was unfit or the dimension is switched off.
bool DLApplyController(float time, InputDevice* device, int32_t liveNote, uint32_t controller, uint32_t channel,
                       int32_t value, bool layers, bool reset) {
    if (device == nullptr || device->source.kind == kInputKindNone || controller >= 128 || !InputDeviceInTable(device)) {
        return false;
    }
    const uint32_t dimension = DLExpressionDimension(controller);
    const uint16_t gateLayer = liveNote >= 0 && liveNote < static_cast<int32_t>(DLLiveNoteTable.size())
                                   ? DLLiveNoteTable[liveNote].layerId
                                   : 0;
    // The settings are those of the live note's layer, or of entry 0 when there is no note. An
    // expression dimension without settings or switched off drives nothing, commands and sliders
    // included.
    if (dimension < 3) {
        const KeySetting* settings = KeySettingsFor(device, gateLayer);
        if (settings == nullptr || settings[dimension].on == 0) return false;
    }
    const float full = FullScaleOf(controller);
    float f = StoredPosition(device, controller, channel) / full;
    // Joins the channel's position with the note's own. Controllers 74 and 124 rest in the middle,
    // so their offsets add: 0.5 and 0.75 give 0.75. The sum is not limited, so 1 and 1 give 1.5.
    // The others are averaged: 1 and 0.5 give 0.75.
    if (value >= 0) {
        const float g = static_cast<float>(value) / full;
        f = controller == 124 || controller == 74 ? f + g - 0.5f : (f + g) / 2.0f;
    }
    const int32_t trackIndex = DLLiveRecordingActive() ? InputLayerTrack : DLCurrentTrack;
    DLTrack* record = DLTrackRecord(trackIndex);
    DLLayer* trackLayers = TrackLayers(record);
    InputAssignment* master = InputDeviceLayerEntry(device, 0, false);
    if (layers && trackLayers != nullptr && record->layerCount > 0) {
        bool anyInput = false;
        for (uint16_t k = 0; k < record->layerCount; ++k) anyInput = anyInput || IsInputLayer(trackLayers[k]);
        for (uint16_t k = 0; k < record->layerCount; ++k) {
            DLLayer& layer = trackLayers[k];
            const bool boundHere = IsInputLayer(layer) && layer.settingWord == device->source.deviceId &&
                                   (device->flags & kInputDeviceConnected) != 0;
            // A device that has played reaches only input layers bound to it, and only while
            // connected. Any other device reaches the input layers, or the whole track when it has
            // none.
            if ((device->flags & kInputDevicePlayed) != 0 && !boundHere) continue;
            if (!IsInputLayer(layer) && anyInput) continue;
            InputAssignment* own = InputDeviceLayerEntry(device, layer.id, false);
            std::vector<ControllerRecord> records;
            if (master != nullptr) {
                for (const ControllerRecord& r : master->controllers[controller]) {
                    // An assignment found in both the master entry and the layer's own is applied
                    // once, from the layer's list.
                    const bool inOwn = own != nullptr && std::find(own->controllers[controller].begin(),
                                                                   own->controllers[controller].end(),
                                                                   r) != own->controllers[controller].end();
                    if (!inOwn) records.push_back(r);
                }
            }
            if (own != nullptr) records.insert(records.end(), own->controllers[controller].begin(), own->controllers[controller].end());
            const KeySetting* settings = KeySettingsFor(device, layer.id);
            for (const ControllerRecord& r : records) {
                if (r.targetKind != 0) continue;
                GuiPanel* panel = PanelFind(r.panel);
                if (panel == nullptr || DLPanelTypeOfGroupKind(panel->id) != kPaletteGroupPanelType) continue;
                const uint32_t type = EffectKeyType(r.entry);
                float x = DLControllerEffectValue(r.entry, f, r.option);
                // Scales by this layer's amount. Shift pitch at fraction 1 with an amount of 4
                // gives 9830.4 * 4 / 96 = 409.6, which goes into the slot below as 4.096.
                if (dimension < 3 && settings != nullptr) {
                    const float s = type == kShiftPitchType && dimension == 0 ? std::round(settings[dimension].value)
                                                                              : settings[dimension].value;
                    x *= s / (dimension == 0 ? 96.0f : 100.0f);
                }
                // Slots left at EffectValueUnset are those this controller does not drive. Shift
                // pitch fills the first two; other effects fill the one named by the option,
                // capped at the last slot.
                float slots[3] = {EffectValueUnset, EffectValueUnset, EffectValueUnset};
                if (type == kShiftPitchType) {
                    slots[0] = x / 100.0f;
                    slots[1] = 0.0f;
                } else {
                    slots[std::min<uint32_t>(r.option, 2)] = x;
                }
                DLLiveEffectApply(&device->source, r.entry, 1, slots, layer.id, liveNote, time, 1,
                                  controller == 123 ? 1 : 0);
            }
        }
    }
    if (master != nullptr) {
        for (const ControllerRecord& r : master->controllers[controller]) {
            if (r.targetKind == 1) {
                // The stored position goes back to rest once the command is set. Otherwise
                // DLApplyControllerPositions would find it off rest at the next note-on and set
                // the command again.
                if (f > 0.0f && !reset) {
                    PendingMidiCommand = static_cast<uint32_t>(r.entry);
                    StoredPosition(device, controller, channel) = DLControllerRestValue(controller);
                }
            }
            // A slider of the Layers, FepScripts or Input panel follows the controller; the move runs
            // from the main queue, outside the edit lock this may be called under.
            if (r.targetKind == 0) {
                const GuiPanel* panel = PanelFind(r.panel);
                if (panel != nullptr && (panel->id == kLayersPanelId || panel->id == 13 || panel->id == kInputPanelId)) {
                    QueueControllerSliderMove(r.panel, r.entry, r.subEntry, r.option, f);
                }
            }
        }
    }
    return true;
}

// Brings a new live note in line with controllers moved before it was struck. Those at rest are
// skipped, so they impose no value on the note.
void DLApplyControllerPositions(float time, InputDevice* device, uint32_t channel, int32_t liveNote) {
    if (device == nullptr) return;
    for (uint32_t controller = 0; controller < 128; ++controller) {
        if (StoredPosition(device, controller, channel) != DLControllerRestValue(controller)) {
            DLApplyController(time, device, liveNote, controller, channel, -1, true, false);
        }
    }
}
