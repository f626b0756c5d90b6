// Putting effect values where they belong (see effect_value_edits.h).
#include "render/effects/effect_value_edits.h"

#include <cstring>

#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/effects/effect_envelope.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/effect_service_hooks.h"

namespace {

// Writes effect values either as the constant of a slot or as points of its envelope. The setters
// for notes, groups and layers look for the key's entry in their own list and hand it to
// EffectEntryEditValues, or append a new entry when there is none. A time below 0 selects the
// constant edit; otherwise EditPoint changes the envelope at that time. Envelope points hold
// offsets from the slot's constant, so an absolute value has the constant subtracted before it is
// stored.
constexpr float kPointTolerance = 0.001f;
// The analysis frame of a track without a current track.
constexpr float kDefaultFrame = 0.01f;

// How close two points of one recording may lie: one analysis frame of the current track, less 1 ms.
float PointSpacing() {
    // The millisecond is taken off so that a point one whole frame later still counts as separate
    // despite float rounding: a frame of 0.01 gives a spacing of 0.009.
    const DLTrack* record = DLTrackRecord(-1);
    const float step = record != nullptr && record->timeStep > 0.0 ? static_cast<float>(record->timeStep) : kDefaultFrame;
    return step - kPointTolerance;
}

// Writes value v as a point at r0 (entry-relative) into the slot; r1: the previous change, relative.
void EditPoint(EffectSlot* slot, float v, bool absolute, bool fill, float r0, float r1, bool withSince) {
    const float c = slot->value;
    EffectEnvelope* envelope = slot->envelope;
    // The first point builds the whole step. With constant 2, an absolute 5 at r0 = 1 gives the
    // points (0, 0), (1, 0), (1, 3) and (far, 3); the two points at time 1 make the jump. At r0 =
    // 0 nothing comes before the step, so two points are enough.
    if (envelope == nullptr || envelope->count == 0) {
        const uint32_t points = r0 > 0.0f ? 4 : 2;
        if (!EffectEnvelopeGrow(slot, points)) return;
        const float d = absolute ? v - c : v;
        EffectPoint* p = slot->envelope->points;
        if (r0 > 0.0f) {
            p[0] = {0.0f, 0.0f};
            p[1] = {r0, 0.0f};
            p[2] = {r0, d};
            p[3] = {kEffectFarTime, d};
        } else {
            p[0] = {r0, d};
            p[1] = {kEffectFarTime, d};
        }
        slot->envelope->count = points;
        return;
    }
    // An envelope of a single point is left as it is and takes no new point.
    if (envelope->count < 2) return;
    const float spacing = PointSpacing();
    const uint32_t count = envelope->count;
    EffectPoint* p = envelope->points;
    // j becomes the first point more than 1 ms after r0. Points at r0 itself count as earlier, so
    // for times 0, 1, 1, far and r0 = 1, j is 3, behind both halves of the step.
    uint32_t j = 0;
    while (j < count && p[j].time < r0 + kPointTolerance) ++j;
    // m is the first point before j that lies after the previous change, or -1 when there is none;
    // fill starts from it.
    int64_t m = -1;
    if (withSince) {
        for (uint32_t i = 0; i < j; ++i) {
            if (p[i].time > r1 + kPointTolerance) {
                m = i;
                break;
            }
        }
    }
    // The point just before r0 is reused when it is closer than the spacing, but not when it
    // belongs to the previous change or to something older. With a spacing of 0.009, a point at
    // 1.000 is reused for r0 = 1.005 if r1 is 0.5, and kept apart if r1 is 1.000.
    const bool replace = j > 0 && r0 - p[j - 1].time < spacing && p[j - 1].time > r1 + kPointTolerance;
    const uint32_t target = replace ? j - 1 : j;
    // A relative value builds on the offset in force just before the target: after a point of 3, a
    // v of -1 gives 2. With no point before it, it counts from 0.
    const float d = absolute ? v - c : v + (target > 0 ? p[target - 1].value : 0.0f);
    if (fill && m >= 0) {
        for (auto i = static_cast<uint32_t>(m); i < target; ++i) p[i].value = d;
    }
    if (replace) {
        if (fill) p[target].value = d;
        return;
    }
    // Keeps the spacing on the later side too: with 0.009, a point at 1.006 prevents an insertion
    // at 1.000.
    if (target < count && p[target].time - r0 < spacing) return;
    if (!EffectEnvelopeGrow(slot, 1)) return;
    // The points are fetched again through the slot, because growing can move them.
    p = slot->envelope->points;
    // The ranges overlap, hence memmove. The later points move up before the new one is written,
    // which keeps the times in order.
    std::memmove(&p[target + 1], &p[target], sizeof(EffectPoint) * (count - target));
    p[target] = {r0, d};
    slot->envelope->count = count + 1;
}

// Offsets from neutral become values unless absolute.
void Prepared(EffectKey key, const float* values, bool absolute, float* out) {
    for (uint32_t k = 0; k < 3; ++k) out[k] = values != nullptr ? values[k] : EffectValueUnset;
    if (!absolute) EffectValuesAddNeutral(key, out);
}

// The percussion rule: a body that refuses the key loses its entry of the key.
bool RefusedByPercussion(DLNoteData* body, EffectKey key) {
    if (!NoteDataIsPercussion(body) || EffectKeyAppliesToPercussion(key)) return false;
    const int32_t index = DLNoteDataFindEffect(body, key);
    // The list can change here although the setter then reports failure.
    if (index >= 0) DLNoteDataRemoveEffectAt(body, index);
    return true;
}

// Edits and removals both choose their list here, so they reach the same entry as long as the
// layer's input device stays the same.
LayerEffectList* LayerList(DLLayer* layer) {
    const bool recording = InputDeviceKindOf(layer->settingWord) == 1 && layer->id != kMetronomeLayerId;
    return &layer->effectLists[recording ? 1 : 0];
}

// A constant edit of the key's entry, or a new entry without times; clamp on.
bool EditOrAppend(EffectEntry** entries, uint16_t* count, uint16_t* capacity, EffectKey key, bool removeWhenNeutral,
                  bool clamp, bool absolute, const float* values, float start, float end) {
    const int32_t index = EffectListFind(*entries, *count, key);
    // Null values fail on this path, since EffectEntryEditValues refuses them, while the append
    // below turns them into unset ones.
    if (index >= 0) {
        return EffectEntryEditValues(entries, nullptr, count, index, removeWhenNeutral, values, absolute, false, clamp,
                                     -1.0f, -1.0f);
    }
    float prepared[3];
    Prepared(key, values, absolute, prepared);
    return EffectListAppend(key, entries, nullptr, count, capacity, prepared, clamp, -1.0f, start, end) >= 0;
}

}  // namespace

bool EffectEntryEditValues(EffectEntry** entries, LayerIdList** companions, uint16_t* count, int32_t index,
                           bool removeWhenNeutral, const float* values, bool absolute, bool fill, bool clamp,
                           float time, float since) {
    if (entries == nullptr || *entries == nullptr || count == nullptr || index < 0 || index >= *count ||
        values == nullptr) {
        return false;
    }
    EffectEntry* entry = &(*entries)[index];
    if (entry->currentSlots == nullptr) return false;
    const uint32_t n = EffectValueRange(EffectKeyType(entry->key), 0, nullptr, nullptr);
    // Times become relative to the entry's start, and a time before the start or less than 1 ms
    // after it counts as the start: start 2 and time 1.5 give 0, not -0.5.
    float r0 = time - entry->start;
    if (r0 < kPointTolerance) r0 = 0.0f;
    const float r1 = since - entry->start;
    for (uint32_t k = 0; k < n && k < kEffectValueSlotLimit; ++k) {
        const float v = values[k];
        if (EffectValueIsUnset(v)) continue;
        if (time < 0.0f) {
            // The base slot receives the finished constant, not its own value plus v, so the two
            // agree afterwards even if they differed before.
            const float constant = absolute ? v : entry->currentSlots[k].value + v;
            entry->currentSlots[k].value = constant;
            if (entry->baseSlots != nullptr) entry->baseSlots[k].value = constant;
        } else {
            EditPoint(&entry->currentSlots[k], v, absolute, fill, r0, r1, since >= 0.0f);
        }
    }
    EffectEntryRoundShiftPitch(entry, values);
    if (time < 0.0f) {
        EffectEntryClampValues(entry, clamp);
        // Neutrality is tested after the clamp, on the values that would be kept. The removal
        // comes last because entry and index no longer stand for this effect afterwards; the
        // result is still true.
        if (removeWhenNeutral && EffectEntryIsNeutral(entry, false)) EffectListRemoveAt(*entries, companions, count, index);
    }
    return true;
}

bool DLNoteEffectsEdit(DLNote* note, EffectKey key, bool removeWhenNeutral, bool clamp, bool absolute,
                       const float* values, float start, float end) {
    if (note == nullptr || note->part.body == nullptr) return false;
    DLNoteData* body = note->part.body;
    if (RefusedByPercussion(body, key)) return false;
    // A negative end replaces start as well, so a start given with it is ignored.
    if (end < 0.0f) {
        start = note->start;
        end = note->end;
    }
    return EditOrAppend(&body->effects, &body->effectCount, &body->effectCapacity, key, removeWhenNeutral, clamp,
                        absolute, values, start, end);
}

bool DLNoteEffectSet(DLNote* note, EffectKey key, bool absolute, float onset, const float* values) {
    if (note == nullptr || note->part.body == nullptr) return false;
    DLNoteData* body = note->part.body;
    if (RefusedByPercussion(body, key)) return false;
    const int32_t index = DLNoteDataFindEffect(body, key);
    // An onset below 0 turns this into a constant edit, and only then can the entry be removed as
    // neutral.
    if (index >= 0) {
        return EffectEntryEditValues(&body->effects, nullptr, &body->effectCount, index, true, values, absolute, false,
                                     false, onset, -1.0f);
    }
    float prepared[3];
    Prepared(key, values, absolute, prepared);
    return EffectListAppend(key, &body->effects, nullptr, &body->effectCount, &body->effectCapacity, prepared, false,
                            onset, note->start, note->end) >= 0;
}

bool NoteGroupEffectsEdit(NoteGroupNode* group, EffectKey key, bool removeWhenNeutral, bool clamp, bool absolute,
                          const float* values) {
    if (group == nullptr) return false;
    return EditOrAppend(&group->effects, &group->effectCount, &group->effectCapacity, key, removeWhenNeutral, clamp,
                        absolute, values, group->scriptStart, group->scriptEnd);
}

bool DLLayerEffectsEdit(DLLayer* layer, EffectKey key, bool removeWhenNeutral, const float* values, bool absolute,
                        bool resolveSound) {
    if (layer == nullptr) return false;
    LayerEffectList* list = LayerList(layer);
    if (!EditOrAppend(&list->entries, &list->count, &list->capacity, key, removeWhenNeutral, true, absolute, values,
                      -1.0f, -1.0f)) {
        return false;
    }
    if (resolveSound) {
        // The entry is looked up again because the edit may have removed it as neutral or the
        // append may have moved the list. A source that fails to load does not change the result.
        const int32_t index = EffectListFind(list->entries, list->count, key);
        if (index >= 0) EffectServiceResolveSoundSource(&list->entries[index]);
    }
    return true;
}

bool DLLayerEffectsEditValues(DLLayer* layer, EffectKey key, bool removeWhenNeutral, bool absolute,
                              bool resolveSound, float value0, float value1, float value2) {
    const float values[3] = {value0, value1, value2};
    return DLLayerEffectsEdit(layer, key, removeWhenNeutral, values, absolute, resolveSound);
}

bool DLLayerRemoveEffect(DLLayer* layer, EffectKey key) {
    if (layer == nullptr) return true;
    LayerEffectList* list = LayerList(layer);
    const int32_t index = EffectListFind(list->entries, list->count, key);
    if (index >= 0) EffectListRemoveAt(list->entries, nullptr, &list->count, index);
    return true;
}

// Only point times move: the entry's own start and end, the constants and the base slots stay as
// they are.
void EffectEntryShiftEnvelopes(EffectEntry* entry, float amount) {
    if (entry == nullptr || entry->currentSlots == nullptr) return;
    const uint32_t n = EffectValueRange(EffectKeyType(entry->key), 0, nullptr, nullptr);
    for (uint32_t k = 0; k < n && k < kEffectValueSlotLimit; ++k) EnvelopeShiftTimes(entry->currentSlots[k].envelope, amount);
}
