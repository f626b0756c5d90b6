// Track-level effect entries (see track_effect_edits.h).
#include "render/effects/track_effect_edits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "document/timing/bar_count.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_access.h"
#include "document/feps/fep_selected_range.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "render/effects/effect_list_merge.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/effect_value_edits.h"

namespace {

// Finds, splits, creates and orders the effect entries that act on a whole track. Entries and
// their layer lists are parallel arrays matched by index, so whatever moves, adds or drops an
// entry has to do the same to its companion, and an empty companion stands for every layer.
// DLTrackEffectSet drives the rest: it settles the layer ids, lets DLTrackEffectsEdit look for an
// entry over exactly the edit range, then changes that entry or appends a new one. Sorting shifts
// positions, so an index survives a sort only when it is passed along to be followed.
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
    // Equal counts plus containment one way prove equal sets only while ids holds no duplicate;
    // {3, 5} matches {5, 3} in either order.
    if (companion.count != count) return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (!Contains(companion.layerIds, companion.count, ids[i])) return false;
    }
    return true;
}

// False for an empty companion although that means every layer, so the caller has to test for the
// empty list itself.
bool IncludesLayers(const LayerIdList& companion, const uint16_t* ids, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        if (!Contains(companion.layerIds, companion.count, ids[i])) return false;
    }
    return true;
}

// The end of a new entry set at time: the track's end, extended by its last bar until past time.
float EndAfter(float time) {
    auto end = static_cast<float>(DLTrackDuration(-1));
    const float bar = DLBarDuration(-1);
    // Without a positive bar length the loop below would never move past time; the negated test
    // catches NaN too.
    if (!(bar > 0.0f)) return std::max(end, time + kTimeTolerance);
    while (end <= time + kTimeTolerance) end += bar;
    return end;
}

}  // namespace

void DLEffectEditRange(float* start, float* end, const NoteSet* set) {
    if (set == nullptr) set = NoteSelectionSet;
    float s = set != nullptr ? set->start : -1.0f;
    float e = set != nullptr ? set->end : -1.0f;
    // A missing set keeps the -1 defaults and so lands here as well; a set from 2 to 2 has no
    // length and also becomes the whole track.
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
    // Of four layers, 0 or 4 selected give true and 1 to 3 give false.
    return selected == 0 || selected == count;
}

bool DLTrackLayerIdList(int32_t track, uint16_t** ids, uint16_t* count) {
    *count = 0;
    *ids = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * kLayerIdListRoom));
    // False is also the normal answer for a partial selection, so callers tell failure apart by
    // the null pointer.
    if (*ids == nullptr) return false;
    // The buffer stays allocated although the list is empty, so it has to be freed on this path
    // too.
    if (DLTrackLayerSelection(track, nullptr)) return true;
    uint16_t layerCount = 0;
    const DLLayer* layers = Layers(DLTrackRecord(track), &layerCount);
    for (uint16_t i = 0; i < layerCount && *count < kLayerIdListRoom; ++i) {
        if ((layers[i].flags & kLayerSelected) != 0) (*ids)[(*count)++] = layers[i].id;
    }
    return false;
}

bool DLEffectListMatchesLayers(const uint16_t* ids, uint16_t count) {
    if (count == 0) return true;
    uint16_t* selected = nullptr;
    uint16_t selectedCount = 0;
    const bool all = DLTrackLayerIdList(-1, &selected, &selectedCount);
    // With all or no layers selected the id list is empty and the loop would accept it unchecked;
    // testing all first makes that selection fail against an explicit list.
    bool subset = !all && selected != nullptr;
    for (uint16_t i = 0; subset && i < selectedCount; ++i) {
        subset = std::find(ids, ids + count, selected[i]) != ids + count;
    }
    std::free(selected);
    return subset;
}

bool LayerIdListSet(LayerIdList* companion, const uint16_t* ids, uint16_t count) {
    if (companion == nullptr) return true;
    // The old array is freed before the copy, so ids must not point into this companion.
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
    // An empty list has nothing to strike out, so it is written out first: removing {2} on a track
    // with layers 1, 2, 3 leaves {1, 3}.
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
    // Compacts in place; kept never passes i, so no id is overwritten before it has been read.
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
            // Only a strictly smaller start swaps. Exchanging equal starts would set swapped on
            // every round and the loop would not end.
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
            // Start and end are compared exactly, so an entry is found only if it carries the very
            // values the edit range yields now.
            if (entry.key != key || entry.start != a || entry.end != b) continue;
            const LayerIdList& companion = record->effectCompanions[i];
            // Pass 0 looks through the whole list for an exact match before pass 1 may split
            // anything, so a wider entry never wins over one that already fits.
            if (pass == 0) {
                if (SameLayers(companion, ids, count) || (listMeansAll && companion.count == 0)) return i;
                continue;
            }
            // A subset of the entry's layers (or of every layer) splits off into a copy of its own.
            if (count == 0 || (companion.count != 0 && !IncludesLayers(companion, ids, count))) continue;
            // The merge receives the address of the array pointer and can replace the array, so
            // the source is copied to a local, and neither entry nor companion is used after the
            // call.
            const EffectEntry original = entry;
            const uint16_t copyIndex = record->effectCount;
            if (!DLEffectListMerge(&original, 1, &record->effects, &record->effectCompanions, &record->effectCount,
                                   &record->effectCapacity, kEffectMergeAppend, false, a, b) ||
                record->effectCount != copyIndex + 1) {
                return kNoTrackEffect;
            }
            // Both indices hold until the sort below: i has not moved and the copy was appended at
            // the old count.
            LayerIdListRemove(&record->effectCompanions[i], ids, count, track);
            LayerIdListSet(&record->effectCompanions[copyIndex], ids, count);
            // Sorting may move the copy, so its index is handed over to be followed and the
            // followed value is returned.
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
        // The call owns ids from the start, so early exits free them as well.
        std::free(ids);
        return -1;
    }
    if (ids == nullptr) {
        listMeansAll = DLTrackLayerIdList(-1, &ids, &count);
        if (ids == nullptr) return -1;
    }
    // Only kNoTrackEffect starts a search, with one extra pass that allows a split; a negative
    // index skips it and goes straight to the append.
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
            CurrentFepTimeRange(&start, &end);
        } else {
            start = time;
            end = EndAfter(time);
        }
        float prepared[3];
        // Null values leave all three slots unset; the local copy also lets the next step alter
        // them without touching the caller's array.
        for (uint32_t k = 0; k < 3; ++k) prepared[k] = values != nullptr ? values[k] : EffectValueUnset;
        // A new entry has no earlier values to add to, so relative values are put on top of the
        // key's neutral ones.
        if (!absolute) EffectValuesAddNeutral(key, prepared);
        result = EffectListAppend(key, &record->effects, &record->effectCompanions, &record->effectCount,
                                  &record->effectCapacity, prepared, true, time, start, end);
        if (result >= 0) {
            // The layers are set before sorting so that they travel with the entry.
            LayerIdListSet(&record->effectCompanions[result], ids, count);
            DLTrackEffectsSort(-1, &result);
        }
    }
    std::free(ids);
    return result;
}
