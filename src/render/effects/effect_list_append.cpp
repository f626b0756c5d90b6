// Appending an effect entry to a list (see effect_list_append.h).
#include "render/effects/effect_list_append.h"

#include <cmath>
#include <cstring>

#include "document/effect_type_constants.h"
#include "document/effects/editor_band_pair.h"
#include "document/effects/effect_envelope.h"
#include "document/effects/effect_list.h"
#include "document/effects/palette_entry.h"

namespace {

constexpr uint32_t kTypeShiftPitch = 15;
// The type whose palette sliders beyond the item's own count stand at 0 rather than unset.
constexpr uint32_t kTypeBaseRestore = 14;
constexpr uint32_t kOnsetPoints = 4;

int16_t BandValue(float pitch) { return static_cast<int16_t>(static_cast<int32_t>(pitch * 512.0f + 0.5f)); }

// The onset envelope of slot k: X up to onsetOffset seconds after the entry's start, c + X from then on.
void AddOnsetEnvelope(EffectSlot* slot, float onsetOffset, float neutralValue) {
    if (!EffectEnvelopeGrow(slot, kOnsetPoints)) return;
    EffectEnvelope* envelope = slot->envelope;
    const float held = neutralValue - slot->value;
    envelope->points[0] = {0.0f, held};
    envelope->points[1] = {onsetOffset, held};
    envelope->points[2] = {onsetOffset, neutralValue};
    envelope->points[3] = {kEffectFarTime, neutralValue};
    envelope->count = kOnsetPoints;
}

}  // namespace

int32_t EffectListAppend(EffectKey key, EffectEntry** entries, LayerIdList** companions, uint16_t* count,
                         uint16_t* capacity, float* values, bool clamp, float onset, float start, float end) {
    if (entries == nullptr || count == nullptr || capacity == nullptr || values == nullptr) return -1;
    const uint32_t type = EffectKeyType(key);
    const uint32_t n = DLEffectValueCount(type);
    for (uint32_t k = 0; k < n; ++k) {
        if (!EffectValueIsUnset(values[k]) && values[k] < 0.0f && DLEffectDefaultPosition(type, k) == 0.0f) {
            return -1;
        }
    }
    if (!EffectListReserve(entries, companions, *count, capacity, 1)) return -1;

    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette != nullptr && type == kTypeBaseRestore) {
        for (uint32_t k = palette->sliderCount; k < n; ++k) {
            if (EffectValueIsUnset(values[k])) values[k] = 0.0f;
        }
    }
    // Which values were given decides which slots get an onset envelope.
    bool given[kEffectValueSlotLimit] = {};
    for (uint32_t k = 0; k < n && k < kEffectValueSlotLimit; ++k) given[k] = !EffectValueIsUnset(values[k]);

    const uint16_t index = *count;
    EffectEntry& entry = (*entries)[index];
    // The place past the count may still hold pointers of an entry that moved down: start from nothing.
    std::memset(&entry, 0, sizeof entry);
    entry.key = key;
    if (!EffectEntryAllocSlots(&entry, n, 0)) return -1;
    for (uint32_t k = 0; k < n; ++k) {
        float value = values[k];
        if (EffectValueIsUnset(value) && palette != nullptr && k < palette->sliderCount) {
            value = PaletteEntrySliderValue(key, k, 1, palette->sliders[k].position);
        }
        entry.currentSlots[k].value = value;
        entry.baseSlots[k].value = value;
    }
    entry.start = start;
    entry.end = end;
    EffectEntryRoundShiftPitch(&entry, values);
    entry.bandTop = BandValue(EditorBandPair[0]);
    entry.bandBottom = BandValue(EditorBandPair[1]);

    const float onsetOffset = onset - entry.start;
    if (onset >= 0.0f && onsetOffset > 0.0f) {
        for (uint32_t k = 0; k < n && k < kEffectValueSlotLimit; ++k) {
            if (!given[k]) continue;
            const float neutral = PaletteEntrySliderValue(key, k, 1, DLEffectDefaultPosition(type, k));
            AddOnsetEnvelope(&entry.currentSlots[k], onsetOffset, neutral);
        }
    }
    EffectEntryClampValues(&entry, clamp);
    if (companions != nullptr && *companions != nullptr) (*companions)[index] = LayerIdList{};
    ++*count;
    return index;
}

void EffectEntryRoundShiftPitch(EffectEntry* entry, const float* values) {
    if (entry == nullptr || values == nullptr || entry->currentSlots == nullptr) return;
    if (EffectKeyType(entry->key) != kTypeShiftPitch || EffectValueIsUnset(values[0])) return;
    const float rounded = std::round(entry->currentSlots[0].value);  // halves away from zero
    entry->currentSlots[0].value = rounded;
    if (entry->baseSlots != nullptr) entry->baseSlots[0].value = rounded;
}
