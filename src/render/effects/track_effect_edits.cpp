// Track-level effect entries (see track_effect_edits.h).
#include "render/effects/track_effect_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "document/bar_count.h"
#include "document/layer_record.h"
#include "document/note_access.h"
#include "document/note_data.h"
#include "document/note_record.h"
#include "document/note_set.h"
#include "document/track_extent.h"
#include "document/track_table.h"
#include "render/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "render/effects/effect_list_merge.h"
#include "render/effects/effect_neutrality.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/effect_value_edits.h"

LiveEffectRecord LiveEffectRecords[kLiveEffectRecordLimit];
uint32_t LiveEffectRecordCount = 0;
bool LiveEffectsChanged = false;
float LiveEffectLastChangeTime = -1.0f;

namespace {

constexpr float kTimeTolerance = 0.001f;

DLLayer* Layers(DLTrack* record, uint16_t* count) {
    *count = 0;
    if (record == nullptr || record->tables == nullptr) return nullptr;
    *count = record->layerCount;
    return record->tables->layers;
}

bool Contains(const uint16_t* ids, uint16_t count, uint16_t id) {
    for (uint16_t i = 0; i < count; ++i) {
        if (ids[i] == id) return true;
    }
    return false;
}

// Whether the companion's layers are exactly the ids.
bool SameLayers(const LayerIdList& companion, const uint16_t* ids, uint16_t count) {
    if (companion.count != count) return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (!Contains(companion.layerIds, companion.count, ids[i])) return false;
    }
    return true;
}

bool IncludesLayers(const LayerIdList& companion, const uint16_t* ids, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        if (!Contains(companion.layerIds, companion.count, ids[i])) return false;
    }
    return true;
}

DLLayer* LayerOnCurrentTrack(uint16_t id) {
    uint16_t count = 0;
    DLLayer* layers = Layers(DLTrackRecord(-1), &count);
    for (uint16_t i = 0; i < count; ++i) {
        if (layers[i].id == id) return &layers[i];
    }
    return nullptr;
}

// The end of a new entry set at time: the track's end, extended by its last bar until past time.
float EndAfter(float time) {
    auto end = static_cast<float>(DLTrackDuration(-1));
    const float bar = DLBarDuration(-1);
    if (!(bar > 0.0f)) return std::max(end, time + kTimeTolerance);
    while (end <= time + kTimeTolerance) end += bar;
    return end;
}

}  // namespace

void DLEffectEditRange(float* start, float* end, const NoteSet* set) {
    if (set == nullptr) set = NoteSelectionSet;
    float s = set != nullptr ? set->start : -1.0f;
    float e = set != nullptr ? set->end : -1.0f;
    if (e < 0.0f || e <= s) {
        s = 0.0f;
        e = kEffectFarTime;
    }
    if (start != nullptr) *start = s;
    if (end != nullptr) *end = e;
}

bool DLTrackLayerSelection(int32_t track, bool* anySelected) {
    uint16_t count = 0;
    const DLLayer* layers = Layers(DLTrackRecord(track), &count);
    uint16_t selected = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if ((layers[i].flags & kLayerSelected) != 0) ++selected;
    }
    if (anySelected != nullptr) *anySelected = selected != 0;
    return selected == 0 || selected == count;
}

bool DLTrackLayerIdList(int32_t track, uint16_t** ids, uint16_t* count) {
    *count = 0;
    *ids = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kLayerIdListRoom));
    if (*ids == nullptr) return false;
    if (DLTrackLayerSelection(track, nullptr)) return true;
    uint16_t layerCount = 0;
    const DLLayer* layers = Layers(DLTrackRecord(track), &layerCount);
    for (uint16_t i = 0; i < layerCount && *count < kLayerIdListRoom; ++i) {
        if ((layers[i].flags & kLayerSelected) != 0) (*ids)[(*count)++] = layers[i].id;
    }
    return false;
}

bool LayerIdListSet(LayerIdList* companion, const uint16_t* ids, uint16_t count) {
    if (companion == nullptr) return true;
    std::free(companion->layerIds);
    companion->layerIds = nullptr;
    companion->count = 0;
    if (count == 0 || ids == nullptr) return true;
    companion->layerIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * count));
    if (companion->layerIds == nullptr) return true;
    std::memcpy(companion->layerIds, ids, sizeof(uint16_t) * count);
    companion->count = count;
    return true;
}

bool LayerIdListRemove(LayerIdList* companion, const uint16_t* ids, uint16_t count, int32_t track) {
    if (companion == nullptr) return true;
    if (companion->count == 0) {
        uint16_t layerCount = 0;
        const DLLayer* layers = Layers(DLTrackRecord(track), &layerCount);
        std::free(companion->layerIds);
        companion->layerIds = layerCount != 0 ? static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * layerCount))
                                              : nullptr;
        if (companion->layerIds == nullptr) return true;
        for (uint16_t i = 0; i < layerCount; ++i) {
            if (!Contains(ids, count, layers[i].id)) companion->layerIds[companion->count++] = layers[i].id;
        }
        return true;
    }
    uint16_t kept = 0;
    for (uint16_t i = 0; i < companion->count; ++i) {
        if (!Contains(ids, count, companion->layerIds[i])) companion->layerIds[kept++] = companion->layerIds[i];
    }
    companion->count = kept;
    return true;
}

void DLTrackEffectsSort(int32_t track, int32_t* index) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->effects == nullptr) return;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (uint16_t i = 0; i + 1 < record->effectCount; ++i) {
            if (!(record->effects[i + 1].start < record->effects[i].start)) continue;
            std::swap(record->effects[i], record->effects[i + 1]);
            if (record->effectCompanions != nullptr) {
                std::swap(record->effectCompanions[i], record->effectCompanions[i + 1]);
            }
            if (index != nullptr) {
                if (*index == i) {
                    *index = i + 1;
                } else if (*index == i + 1) {
                    *index = i;
                }
            }
            swapped = true;
        }
    }
}

uint16_t DLTrackEffectsEdit(EffectKey key, int32_t track, const uint16_t* ids, uint16_t count, bool listMeansAll,
                            uint32_t passes) {
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || record->effects == nullptr || record->effectCompanions == nullptr) return kNoTrackEffect;
    float a = 0.0f;
    float b = 0.0f;
    DLEffectEditRange(&a, &b, nullptr);
    for (uint32_t pass = 0; pass <= passes; ++pass) {
        for (uint16_t i = 0; i < record->effectCount; ++i) {
            const EffectEntry& entry = record->effects[i];
            if (entry.key != key || entry.start != a || entry.end != b) continue;
            const LayerIdList& companion = record->effectCompanions[i];
            if (pass == 0) {
                if (SameLayers(companion, ids, count) || (listMeansAll && companion.count == 0)) return i;
                continue;
            }
            // A subset of the entry's layers (or of every layer) splits off into a copy of its own.
            if (count == 0 || (companion.count != 0 && !IncludesLayers(companion, ids, count))) continue;
            const EffectEntry original = entry;
            const uint16_t copyIndex = record->effectCount;
            if (!DLEffectListMerge(&original, 1, &record->effects, &record->effectCompanions, &record->effectCount,
                                   &record->effectCapacity, kEffectMergeAppend, false, a, b) ||
                record->effectCount != copyIndex + 1) {
                return kNoTrackEffect;
            }
            LayerIdListRemove(&record->effectCompanions[i], ids, count, track);
            LayerIdListSet(&record->effectCompanions[copyIndex], ids, count);
            int32_t result = copyIndex;
            DLTrackEffectsSort(track, &result);
            return static_cast<uint16_t>(result);
        }
    }
    return kNoTrackEffect;
}

int32_t DLTrackEffectSet(EffectKey key, bool removeWhenNeutral, bool absolute, bool fill, int32_t index,
                         uint16_t* ids, uint16_t count, bool listMeansAll, float time, const float* values,
                         float since) {
    DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) {
        std::free(ids);
        return -1;
    }
    if (ids == nullptr) {
        listMeansAll = DLTrackLayerIdList(-1, &ids, &count);
        if (ids == nullptr) return -1;
    }
    if (index == kNoTrackEffect) index = DLTrackEffectsEdit(key, -1, ids, count, listMeansAll, 1);
    int32_t result = -1;
    if (index >= 0 && index < record->effectCount) {
        EffectEntryEditValues(&record->effects, &record->effectCompanions, &record->effectCount, index,
                              removeWhenNeutral, values, absolute, fill, true, time, since);
        result = index;
    } else {
        float start = 0.0f;
        float end = 0.0f;
        const LiveRecordingState live = EffectServiceLiveRecording();
        if (time < 0.0f) {
            DLEffectEditRange(&start, &end, nullptr);
        } else if (live.track >= 0 && live.loop) {
            EffectServiceCurrentFepTimeRange(&start, &end);
        } else {
            start = time;
            end = EndAfter(time);
        }
        float prepared[3];
        for (uint32_t k = 0; k < 3; ++k) prepared[k] = values != nullptr ? values[k] : EffectValueUnset;
        if (!absolute) EffectValuesAddNeutral(key, prepared);
        result = EffectListAppend(key, &record->effects, &record->effectCompanions, &record->effectCount,
                                  &record->effectCapacity, prepared, true, time, start, end);
        if (result >= 0) {
            LayerIdListSet(&record->effectCompanions[result], ids, count);
            DLTrackEffectsSort(-1, &result);
        }
    }
    std::free(ids);
    return result;
}

namespace {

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
    const uint32_t records = EffectServiceLiveNoteCount();
    const uint32_t first = noteRecord >= 0 ? static_cast<uint32_t>(noteRecord) : 0;
    const uint32_t last = noteRecord >= 0 ? std::min(first + 1, records) : records;
    for (uint32_t i = first; i < last; ++i) {
        LiveNoteView view{};
        if (!EffectServiceLiveNoteAt(i, &view) || static_cast<int32_t>(view.track) != track) continue;
        if (ownNotesOnly && view.deviceId != device) continue;
        if (view.noteIndex >= record->noteLists[0].count || (skipFlagged && view.effectsRecorded != 0)) continue;
        DLNote* note = &record->noteLists[0].notes[view.noteIndex];
        if (note->part.body == nullptr || (layerId != 0 && BodyLayer(note->part.body) != layerId)) continue;
        // The change lands on the note's own frame grid, within the note.
        const float length = note->end - note->start;
        const float step = DLNoteTimeStep(note, track);
        const float since = EffectServiceNoteLoopWrappedTime(note, time) - note->start;
        float offset = step > 0.0f ? step * std::trunc(since / step + 0.5f) : since;
        offset = std::clamp(offset, 0.0f, std::max(0.0f, length));
        const bool asGiven = absolute || noteRecord >= 0;
        bool set = DLNoteEffectSet(note, key, asGiven, note->start + offset, values);
        if (!single && set) set = DLNoteEffectSet(note, key, asGiven, note->start + offset, values);
        if (!set) continue;
        EffectServiceLiveNoteMarkEffects(i);
        LiveEffectsChanged = true;
    }
}

}  // namespace

bool DLRecordLiveEffect(int32_t device, EffectKey key, bool single, const float* values, uint16_t layerId,
                        int32_t noteRecord, bool absolute, bool skipFlagged, float time) {
    const LiveRecordingState live = EffectServiceLiveRecording();
    if (live.track < 0) return false;
    if (live.pass < 0) return true;
    if (time < 0.0f) time = EffectServicePlaybackTime();
    bool ownNotesOnly = false;
    // A device that has no input device record cannot say how its changes are recorded.
    const bool known = device < 0 || EffectServiceInputDeviceRecord(device, &ownNotesOnly);
    if (EffectServiceLiveNoteCount() > 0) {
        RecordOnLiveNotes(device, ownNotesOnly, key, single, values, layerId, noteRecord, absolute, skipFlagged, time,
                          live.track);
        return true;
    }
    if (!known) return false;
    if (time < 0.0f || ownNotesOnly || EffectServiceLiveTimedStopPending()) {
        return true;
    }
    if (time < live.startTime) return false;
    const float t = EffectServiceLoopWrappedTime(time);
    DLLayer* layer = LayerOnCurrentTrack(layerId);
    DLTrack* record = DLTrackRecord(-1);
    if (layer == nullptr || record == nullptr) return false;

    int32_t found = -1;
    for (uint16_t i = 0; i < record->effectCount && record->effectCompanions != nullptr; ++i) {
        const EffectEntry& entry = record->effects[i];
        if (entry.key == key && entry.end >= t && SameLayers(record->effectCompanions[i], &layerId, 1)) {
            found = i;
            break;
        }
    }
    if (found >= 0 && t < record->effects[found].start) {
        EffectEntry& entry = record->effects[found];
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
    if (live.loop && since > t) EffectServiceCurrentFepTimeRange(&since, nullptr);
    auto* ids = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kLayerIdListRoom));
    if (ids == nullptr) return false;
    ids[0] = layerId;
    DLTrackEffectSet(key, true, absolute, true, found >= 0 ? found : record->effectCount, ids, 1, false, t, values,
                     since);
    if (recordIndex >= 0) {
        LiveEffectRecords[recordIndex].time = t;
    } else if (LiveEffectRecordCount < kLiveEffectRecordLimit) {
        LiveEffectRecords[LiveEffectRecordCount++] = LiveEffectRecord{layerId, key, t};
    }
    LiveEffectsChanged = true;
    LiveEffectLastChangeTime = t;
    layer->flags |= kLayerLiveEffectsRecorded;
    return true;
}
