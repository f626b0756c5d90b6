// Live recording of effect changes (see live_effect_recording.h).
#include "audio_io/input_layers/live_effect_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/input_layer_commands.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/input_layers/live_note_table.h"
#include "render/playback_position.h"
#include "render/playback_state.h"
#include "document/feps/fep_selected_range.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/timing/playback_start_time.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_value_edits.h"
#include "render/effects/track_effect_edits.h"

// Writes a live effect change either onto the notes being recorded or into a track-level effect
// entry. DLRecordLiveEffect takes the first way whenever the live note table holds a record,
// leaving the work to RecordOnLiveNotes; otherwise it sets a point in an entry that belongs to the
// one layer. For that second way this table remembers the time of the last change per layer and
// key, so that the next change can fill the stretch between. Both ways raise LiveEffectsChanged,
// but only the track-level one moves LiveEffectLastChangeTime.
LiveEffectRecord LiveEffectRecords[kLiveEffectRecordLimit];
uint32_t LiveEffectRecordCount = 0;
bool LiveEffectsChanged = false;
float LiveEffectLastChangeTime = -1.0f;

namespace {

// Playback time in track seconds; negative when not playing.
float CurrentPlaybackTime() {
    const float time = DLPlaybackTime(0);
    // The sentinel becomes -1 so that callers need only test for a negative time.
    return time == kNoPlaybackTime ? -1.0f : time;
}

// Whether an input device has that id; *ownNotesOnly tells whether its live changes go only to the notes
// it plays (a device that played a note since the layers were armed) and to no track-level entry.
bool DeviceRecord(int32_t deviceId, bool* ownNotesOnly) {
    // Id 0 is not looked up and counts as a device without a record, like an id that is not found.
    const InputDevice* device = deviceId > 0 ? InputDeviceById(static_cast<uint32_t>(deviceId)) : nullptr;
    if (device == nullptr) return false;
    *ownNotesOnly = (device->flags & kInputDevicePlayed) != 0;
    return true;
}

// The id of the device playing a live note; -1 for the on-screen keyboard.
int32_t DeviceIdOf(const DLLiveNote& live) {
    return live.device.kind == kInputKindNone ? -1 : static_cast<int32_t>(live.device.deviceId);
}

// The layer a note body plays in (65535 stands for layer 0).
uint16_t BodyLayer(const DLNoteData* body) {
    const uint16_t id = body->layerBlock[0].layerId;
    return id == 65535 ? 0 : id;
}

// Records the change on the notes being recorded: record noteRecord, or every one for -1.
void RecordOnLiveNotes(int32_t device, bool ownNotesOnly, EffectKey key, bool single, const float* values,
                       uint16_t layerId, int32_t noteRecord, bool absolute, bool skipFlagged, float time,
                       int32_t track) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return;
    const auto records = static_cast<uint32_t>(DLLiveNoteTable.size());
    const uint32_t first = noteRecord >= 0 ? static_cast<uint32_t>(noteRecord) : 0;
    const uint32_t last = noteRecord >= 0 ? std::min(first + 1, records) : records;
    for (uint32_t i = first; i < last; ++i) {
        const DLLiveNote& live = DLLiveNoteTable[i];
        // noteIndex is looked up in this track's list, so a live note of another track would name
        // the wrong note here.
        if (static_cast<int32_t>(live.track) != track) continue;
        if (ownNotesOnly && DeviceIdOf(live) != device) continue;
        if (live.noteIndex >= record->noteLists[0].count || (skipFlagged && live.effectsRecorded != 0)) continue;
        DLNote* note = &record->noteLists[0].notes[live.noteIndex];
        if (note->part.body == nullptr || (layerId != 0 && BodyLayer(note->part.body) != layerId)) continue;
        // The change lands on the note's own frame grid, within the note.
        const float length = note->end - note->start;
        const float step = DLNoteTimeStep(note, track);
        const float since = DLLoopWrapTime(note, time) - note->start;
        // Rounds to the nearest step: 0.237 s into the note with a step of 0.01 gives 23.7 + 0.5 =
        // 24.2, cut to 24, so 0.24 s. A step of zero or less skips the division.
        float offset = step > 0.0f ? step * std::trunc(since / step + 0.5f) : since;
        // A change before the note lands on its start, one past its end on the end. The inner max
        // keeps the upper bound from dropping below the lower, which std::clamp requires.
        offset = std::clamp(offset, 0.0f, std::max(0.0f, length));
        // A change aimed at one live note counts as absolute whatever the caller passed; the
        // caller's flag decides only when all notes are addressed.
        const bool asGiven = absolute || noteRecord >= 0;
        bool set = DLNoteEffectSet(note, key, asGiven, note->start + offset, values);
        if (!single && set) set = DLNoteEffectSet(note, key, asGiven, note->start + offset, values);
        if (!set) continue;
        // Marked through the table: the edit may have changed it.
        if (i < DLLiveNoteTable.size()) {
            DLLiveNoteTable[i].effectsRecorded = 1;
            DLLiveNoteTable[i].changed = 1;
            LiveNotesChanged = 1;
        }
        LiveEffectsChanged = true;
    }
}

}  // namespace

bool DLRecordLiveEffect(int32_t device, EffectKey key, bool single, const float* values, uint16_t layerId,
                        int32_t noteRecord, bool absolute, bool skipFlagged, float time) {
    const int32_t liveTrack = InputLayerTrack;
    if (liveTrack < 0) return false;
    // The time stays negative when nothing is playing. The note path goes on regardless, while the
    // track-level path ends at its own check below.
    if (time < 0.0f) time = CurrentPlaybackTime();
    bool ownNotesOnly = false;
    // A device that has no input device record cannot say how its changes are recorded.
    const bool known = device < 0 || DeviceRecord(device, &ownNotesOnly);
    // Any record in the table keeps the change off the track-level entry, and true is returned
    // even if no note passed the filters. A device without a record is let through here, with
    // ownNotesOnly still false.
    if (!DLLiveNoteTable.empty()) {
        RecordOnLiveNotes(device, ownNotesOnly, key, single, values, layerId, noteRecord, absolute, skipFlagged, time,
                          liveTrack);
        return true;
    }
    if (!known) return false;
    // These cases return true although nothing is written, unlike the false returned for a time
    // before the playback start.
    if (time < 0.0f || ownNotesOnly || TimedStop != 0.0f) {
        return true;
    }
    const auto startTime = static_cast<float>(std::max(0.0, DLPlaybackStartTime(false)));
    if (time < startTime) return false;
    const bool loop = DLIsLoopPlayback();
    const float t = DLLoopWrapTime(nullptr, time);
    DLLayer* layer = DLFindLayerRecord(layerId, -1);
    DLTrack* record = DLTrackRecord(-1);
    if (layer == nullptr || record == nullptr) return false;

    int32_t found = -1;
    for (uint16_t i = 0; i < record->effectCount && record->effectCompanions != nullptr; ++i) {
        const EffectEntry& entry = record->effects[i];
        const LayerIdList& companion = record->effectCompanions[i];
        // The entry must belong to this layer alone; one shared with other layers is passed over,
        // since a point set in it would reach those layers too.
        if (entry.key == key && entry.end >= t && companion.count == 1 && companion.layerIds[0] == layerId) {
            found = i;
            break;
        }
    }
    if (found >= 0 && t < record->effects[found].start) {
        EffectEntry& entry = record->effects[found];
        // Taken before start is overwritten, because the envelopes have to move by the same
        // amount: an entry starting at 5.0 s with t at 4.2 s is stretched back by 0.8 s.
        const float earlier = entry.start - t;
        entry.start = t;
        EffectEntryShiftEnvelopes(&entry, earlier);
    }
    int32_t recordIndex = -1;
    for (uint32_t i = 0; i < LiveEffectRecordCount; ++i) {
        if (LiveEffectRecords[i].layerId == layerId && LiveEffectRecords[i].key == key) {
            recordIndex = static_cast<int32_t>(i);
            break;
        }
    }
    float since = recordIndex >= 0 ? LiveEffectRecords[recordIndex].time : -1.0f;
    // After the loop comes round, the last change can lie later than t, for example 7.5 s against
    // 0.5 s. That time cannot begin a stretch ending at t, so it is replaced from the current
    // range.
    if (loop && since > t) CurrentFepTimeRange(&since, nullptr);
    auto* ids = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kLayerIdListRoom));
    if (ids == nullptr) return false;
    ids[0] = layerId;
    // An index equal to effectCount, one past the last entry, stands for no matching entry found.
    DLTrackEffectSet(key, true, absolute, true, found >= 0 ? found : record->effectCount, ids, 1, false, t, values,
                     since);
    if (recordIndex >= 0) {
        // The record is updated only after since was read from it; the other order would leave no
        // stretch to fill.
        LiveEffectRecords[recordIndex].time = t;
    } else if (LiveEffectRecordCount < kLiveEffectRecordLimit) {
        LiveEffectRecords[LiveEffectRecordCount++] = LiveEffectRecord{layerId, key, t};
    }
    LiveEffectsChanged = true;
    LiveEffectLastChangeTime = t;
    // The live-input tick tests and clears the same bit, 0x1000 under its own constant, to find
    // the layers to render again, so the two values must stay equal.
    layer->flags |= kLayerLiveEffectsRecorded;
    return true;
}
