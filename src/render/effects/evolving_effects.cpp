// Evolving effects (see evolving_effects.h).
#include "render/effects/evolving_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_selected_range.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_entry.h"
#include "document/effects/effect_envelope.h"
#include "render/effects/effect_key.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/render_time_hooks.h"
#include "render/note_effect_tail.h"
#include "render/playback_render_state.h"

namespace {

// Varies effect values of notes while they play, in two stages that share one table.
// DLLoopPassEffects draws, per layer and effect type, two end values, two length codes and a
// place, then puts the notes' current slots back to their base slots. DLEvolveNoteEffects then
// runs per note and block, moving current slots between those ends and never writing a base value.
// It does nothing for a layer the table does not cover, so a loop pass must come first. The
// direction of travel lives in the note's own evolving entry, shared by all its types, and
// survives from block to block there.
constexpr uint32_t kEffectStereoPanning = 7;
constexpr uint32_t kEffectLowPass = 10;
constexpr uint32_t kEffectHighPass = 11;
// A pass filter value above this cuts hard.
constexpr float kHardCut = 49.0f;
// The length code that never moves.
constexpr int32_t kCodeHold = 7;
constexpr int32_t kPlaceCount = static_cast<int32_t>(kEvolvingTypeCount);

// One record per layer of the current track.
std::vector<EvolvingVariation> variationTable;
// The layer count variationTable is sized for. Readers check their layer index against it, so the
// two must change together.
uint32_t variationLayers = 0;

// A uniform draw in [0, 1) from the C library's generator.
double Uniform() { return static_cast<double>(std::rand()) / 2147483648.0; }

float Draw(float lo, float hi) { return static_cast<float>(lo + (hi - lo) * Uniform()); }

// Both end values of a type are drawn from this one range, that of its first value.
void TypeRange(uint32_t type, float* lo, float* hi) {
    if (type == kEffectLevel) {
        *lo = -5.0f;
        *hi = 5.0f;
    } else if (type == kEffectStereoPanning) {
        *lo = -32767.0f;
        *hi = 32767.0f;
    } else {
        // Other calls here pass null pointers and use only the return value, as the number of
        // values the type has.
        EffectValueRange(type, 0, lo, hi);
    }
}

// Without settings every type is drawn. Otherwise the test matches the one in DLEvolveNoteEffects,
// so a type that is not drawn is not evolved either and its record may keep older values.
bool Drawn(const FepValueSlot* settings, uint32_t type) {
    return settings == nullptr || (settings[type].enabled != 0 && settings[type].value != 0.0f);
}

// Of Low Pass and High Pass, the one with the lower place keeps its values; the other may not cut hard
// at the same time.
void KeepOnePassFilterSoft(EvolvingVariation* layer) {
    EvolvingVariation* low = &layer[kEffectLowPass];
    EvolvingVariation* high = &layer[kEffectHighPass];
    // Places are unique within a layer once DrawLayer has handed them out, so a tie cannot occur.
    EvolvingVariation* keeper = low->place < high->place ? low : high;
    EvolvingVariation* other = keeper == low ? high : low;
    // Both end values count, because a note travels between them. A keeper with 60 and 10 forces
    // the other filter to 0 and 0; a keeper with 20 and 30 beside another with 70 and 5 has both
    // of the other's values drawn again below the limit.
    if (keeper->valueA > kHardCut || keeper->valueB > kHardCut) {
        other->valueA = 0.0f;
        other->valueB = 0.0f;
    } else if (other->valueA > kHardCut || other->valueB > kHardCut) {
        other->valueA = Draw(0.0f, kHardCut);
        other->valueB = Draw(0.0f, kHardCut);
    }
}

void DrawLayer(EvolvingVariation* layer, const FepValueSlot* settings) {
    // Marks the places already handed out; remaining is the number of unmarked ones and must stay
    // in step with it.
    bool given[kEvolvingTypeCount] = {};
    int32_t remaining = kPlaceCount;
    for (uint32_t t = 0; t < kEvolvingTypeCount; ++t) {
        EvolvingVariation& v = layer[t];
        const bool drawn = Drawn(settings, t);
        if (drawn) {
            float lo = 0.0f;
            float hi = 0.0f;
            TypeRange(t, &lo, &hi);
            v.valueA = Draw(lo, hi);
            v.valueB = Draw(lo, hi);
            if (t == kEffectHarmony || t == kEffectReverb || t == kEffectDelay) {
                // Code A serves direction 0 and code B direction 1. These three types therefore
                // move quickly towards valueB and then hold there, leaving it to other types to
                // turn the direction.
                v.lengthCodeA = 0;
                v.lengthCodeB = kCodeHold;
            } else {
                // Truncation gives 0 to 6, so the way towards valueB is never drawn as a hold.
                // With a 31-bit rand, the shift below keeps the top three bits, 0 to 7, so the way
                // back can be one.
                v.lengthCodeA = static_cast<int32_t>(Uniform() * 7.0);
                v.lengthCodeB = std::rand() >> 28;
            }
        }
        // Places are handed out without repetition: a drawn type picks among those left, any other
        // takes the highest left.
        int32_t pick = drawn ? static_cast<int32_t>(Uniform() * remaining) : remaining - 1;
        // pick counts free places only. With places 0 and 2 gone and pick 1, place 1 is passed
        // over and place 3 is given.
        for (int32_t p = 0; p < kPlaceCount; ++p) {
            if (given[p]) continue;
            if (pick-- == 0) {
                given[p] = true;
                v.place = static_cast<uint8_t>(p);
                break;
            }
        }
        --remaining;
    }
    // Has to follow the loop, since it compares the places of both filters.
    KeepOnePassFilterSoft(layer);
}

// Puts the note's evolved values back: evolving entries lose their direction, every other entry's
// current constants become its base constants.
void ResetNote(DLNote* note) {
    DLNoteData* body = note->part.body;
    if (body == nullptr) return;
    for (uint16_t i = 0; i < body->effectCount; ++i) {
        EffectEntry& entry = body->effects[i];
        if (entry.currentSlots == nullptr || entry.baseSlots == nullptr) continue;
        const uint32_t type = EffectKeyType(entry.key);
        const uint32_t n = EffectValueRange(type, 0, nullptr, nullptr);
        if (type == kEffectEvolving) {
            // Clears the direction only, so the next move heads for valueB; the amount in slot 0
            // stays.
            if (n > 1) entry.currentSlots[1].value = 0.0f;
            continue;
        }
        // Copies values and leaves envelopes alone. This also brings back entries that
        // DLEvolveNoteEffects had zeroed; no entry is added or removed here.
        for (uint32_t k = 0; k < n; ++k) entry.currentSlots[k].value = entry.baseSlots[k].value;
    }
}

// The index is the body's row in the variation table, which follows the layer order of the current
// track. Only the first layer block is looked up; -1 means the track has no such layer.
int32_t LayerIndexOf(const DLNoteData* body) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr || record->tables == nullptr) return -1;
    for (uint16_t i = 0; i < record->layerCount; ++i) {
        if (record->tables->layers[i].id == body->layerBlock[0].layerId) return i;
    }
    return -1;
}

// Returns an index and not a pointer, because appending or removing an entry can shift the list.
// Entries without current slots are passed over, so callers may write to those slots.
int32_t FindType(const DLNoteData* body, uint32_t type) {
    for (uint16_t i = 0; i < body->effectCount; ++i) {
        if (EffectKeyType(body->effects[i].key) == type && body->effects[i].currentSlots != nullptr) return i;
    }
    return -1;
}

// Harmony jumps between fixed pairs of interval index and level.
void SetHarmonyPair(EffectEntry* entry, float target) {
    static constexpr float kPairs[5][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {3.0f, -3.0f}, {4.0f, -1.0f}, {5.0f, -1.0f}};
    // A target of 2.6 picks pair 2, interval index 3 at level -3. A target outside the five pairs
    // leaves both values as they were.
    const auto pick = static_cast<int32_t>(std::trunc(target));
    if (pick < 0 || pick > 4) return;
    entry->currentSlots[0].value = kPairs[pick][0];
    entry->currentSlots[1].value = kPairs[pick][1];
}

}  // namespace

const FepValueSlot* DLEvolvingSettings() {
    FepListEntry* entry = FepListEntryAt(-1);
    if (entry == nullptr) return nullptr;
    // currentCut counts from one, with 0 for the Fep itself: cut 3 is read at index 2.
    if (entry->currentCut == 0) return entry->values;
    const FepCutEntry* cut = FepListCutAt(-1, entry->currentCut - 1);
    return cut != nullptr ? cut->values : nullptr;
}

const EvolvingVariation* DLEvolvingVariation(uint32_t layerIndex, uint32_t type) {
    if (layerIndex >= variationLayers || type >= kEvolvingTypeCount) return nullptr;
    // Rows are layers: layer 2, type 10 is record 2 x 14 + 10 = 38. The pointer holds only until a
    // loop pass resizes the table.
    return &variationTable[layerIndex * kEvolvingTypeCount + type];
}

bool DLEffectBaseIsActive(const EffectEntry* entry) {
    if (entry == nullptr || entry->baseSlots == nullptr) return false;
    float neutral[3] = {0.0f, 0.0f, 0.0f};
    // The neutral values are added to what the array holds, so it has to start at zero.
    EffectValuesAddNeutral(entry->key, neutral);
    const uint32_t n = EffectValueRange(EffectKeyType(entry->key), 0, nullptr, nullptr);
    for (uint32_t k = 0; k < n; ++k) {
        if (std::fabs(entry->baseSlots[k].value - neutral[k]) > 0.001f) return true;
        // An envelope with points makes the base active even when its constant is neutral; an
        // empty envelope does not.
        if (entry->baseSlots[k].envelope != nullptr && entry->baseSlots[k].envelope->count > 0) return true;
    }
    return false;
}

void DLLoopPassEffects(const NoteSet* set) {
    DLTrack* record = DLTrackRecord(-1);
    const uint32_t layers = record != nullptr ? record->layerCount : 0u;
    // The table is cleared only when the layer count changes. Otherwise types that are not drawn
    // this time keep their former values.
    if (layers != variationLayers) {
        variationTable.assign(static_cast<size_t>(layers) * kEvolvingTypeCount, EvolvingVariation{});
        variationLayers = layers;
    }
    const FepValueSlot* settings = DLEvolvingSettings();
    for (uint32_t l = 0; l < layers; ++l) DrawLayer(&variationTable[l * kEvolvingTypeCount], settings);

    if (set != nullptr) {
        // The set's notes come from the set's own track, while the table drawn above belongs to
        // the current one.
        DLTrack* setTrack = DLTrackRecord(set->track);
        if (setTrack == nullptr) return;
        DLNoteList& list = setTrack->noteLists[0];
        for (uint32_t i = 0; i < set->count; ++i) {
            if (set->indexes[i] < list.count) ResetNote(&list.notes[set->indexes[i]]);
        }
        return;
    }
    if (record == nullptr) return;
    DLNoteList& list = record->noteLists[0];
    float rangeStart = -1.0f;
    float rangeEnd = -1.0f;
    CurrentFepTimeRange(&rangeStart, &rangeEnd);
    // With a loop ending at 8 s, a range of 4 to 12 s limits the reset to notes touching it; a
    // range ending at 8 s resets every note.
    const bool inRange = rangeEnd >= 0.0f && rangeEnd > rangeStart && rangeEnd > PlaybackLoop.endSeconds + 0.001f;
    for (uint32_t i = 0; i < list.count; ++i) {
        DLNote& note = list.notes[i];
        if (inRange) {
            // Stopping here relies on the list being ordered by start. Ends follow no such order,
            // so the test below can only skip.
            if (note.placementStart >= rangeEnd) break;
            if (note.placementEnd <= rangeStart) continue;
        }
        ResetNote(&note);
    }
}

void DLEvolveNoteEffects(DLNote* note, float blockSeconds) {
    if (note == nullptr || note->part.body == nullptr) return;
    DLNoteData* body = note->part.body;
    const FepValueSlot* settings = DLEvolvingSettings();
    if (settings == nullptr) return;
    int32_t evolving = FindType(body, kEffectEvolving);
    const int32_t layer = LayerIndexOf(body);
    if (evolving < 0 || layer < 0 || static_cast<uint32_t>(layer) >= variationLayers) return;
    const float amount = body->effects[evolving].currentSlots[0].value / 100.0f;
    auto direction = static_cast<int32_t>(body->effects[evolving].currentSlots[1].value) & 1;
    NoteLayerMarkDirty(note);
    const float bar = DLNoteBarDuration(note, -1);
    // An amount of 50 % gives 3, so places 0 to 3 evolve; 100 % gives 6, places 0 to 6. Place 0
    // evolves even at amount 0.
    const auto evolvingPlaces = static_cast<int32_t>(std::trunc(amount * 6.0f));
    const bool percussion = NoteDataIsPercussion(body);

    for (uint32_t t = 0; t < kEvolvingTypeCount; ++t) {
        const float s = settings[t].value;
        if (settings[t].enabled == 0 || s == 0.0f) continue;
        const EvolvingVariation& v = variationTable[layer * kEvolvingTypeCount + t];
        int32_t index = FindType(body, t);
        if (v.place > evolvingPlaces) {
            if (index < 0) continue;
            EffectEntry& entry = body->effects[index];
            // An entry the user set is only muted, so that ResetNote can restore it from its base.
            // One with a neutral base has nothing to restore and goes.
            if (DLEffectBaseIsActive(&entry)) {
                const uint32_t n = EffectValueRange(t, 0, nullptr, nullptr);
                for (uint32_t k = 0; k < n; ++k) entry.currentSlots[k].value = 0.0f;
            } else {
                DLNoteDataRemoveEffectAt(body, index);
                // The removal can shift the evolving entry, and its index is needed again after
                // the loop.
                evolving = FindType(body, kEffectEvolving);
            }
            continue;
        }
        if (index < 0) {
            if (percussion && !EffectTypeAppliesToPercussion(t)) continue;
            float zeros[3] = {0.0f, 0.0f, 0.0f};
            index = EffectListAppend(static_cast<EffectKey>(t), &body->effects, nullptr, &body->effectCount,
                                     &body->effectCapacity, zeros, false, -1.0f, -1.0f, -1.0f);
            if (index < 0) continue;
            evolving = FindType(body, kEffectEvolving);
        }
        EffectEntry& entry = body->effects[index];
        // The mean of amount and setting sets the pace: 0.6 and 0.8 give 0.7, which adds 1 to the
        // drawn code, so 3 becomes 4. Below 0.5 the drawn codes are ignored: code 0 towards
        // valueB, hold on the way back.
        const float m = (amount + s) * 0.5f;
        int32_t code = 0;
        if (m < 0.5f) {
            code = direction == 0 ? 0 : kCodeHold;
        } else {
            const int32_t add = m < 0.65f ? 2 : (m < 0.8f ? 1 : 0);
            code = std::min(kCodeHold, (direction == 0 ? v.lengthCodeA : v.lengthCodeB) + add);
        }
        const float target = s * (direction == 0 ? v.valueB : v.valueA);
        const float length = DLNoteLengthForCode(code, bar);
        float& current = entry.currentSlots[0].value;
        // A zero length jumps straight to the target and turns round. A negative length matches
        // neither branch, so value and direction stay.
        if (length == 0.0f) {
            if (t == kEffectHarmony) {
                SetHarmonyPair(&entry, target);
            } else {
                current = target;
            }
            direction ^= 1;
        } else if (length > 0.0f) {
            // The step uses the unscaled distance, the target the scaled one. With ends 0 and 40,
            // setting 0.5, length 2 s and blocks of 0.05 s, the value gains 1 per block and stops
            // at 20.
            const float move = (direction == 0 ? v.valueB - v.valueA : v.valueA - v.valueB) * blockSeconds / length;
            current += move;
            // A value already past the target in the direction of travel is set to it at once. The
            // turn then applies to the types still to come in this same block.
            if ((move >= 0.0f && current >= target) || (move < 0.0f && current <= target)) {
                current = target;
                direction ^= 1;
            }
        }
    }
    // Written once, after all types had their chance to turn it, through the index refreshed after
    // each list change.
    if (evolving >= 0) body->effects[evolving].currentSlots[1].value = static_cast<float>(direction);
    if (!percussion) note->flags |= kNoteRenderHook;
}
