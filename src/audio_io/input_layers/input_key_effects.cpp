// The effects placed by the keys of input devices (see input_key_effects.h).
#include "audio_io/input_layers/input_key_effects.h"

#include <cstdlib>
#include <new>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/effect_neutrality.h"
#include "render/effects/effect_value_edits.h"

namespace {

// The effect list of one MIDI key in the device's settings for the layer id, created when absent; null
// when it cannot be had.
std::vector<EffectEntry>* KeyList(InputDevice* device, uint16_t layerId, uint32_t midiKey) {
    // Checks table membership before the device is touched, so a stale learn pointer gives null.
    // Asking for a list creates the layer's settings entry as a side effect, even if nothing is
    // then added.
    if (!InputDeviceInTable(device) || midiKey >= 128) return nullptr;
    InputAssignment* entry = InputDeviceLayerEntry(device, layerId, true);
    return entry != nullptr ? &entry->keys[midiKey] : nullptr;
}

// The device id of a device of the table (0 for any other).
uint32_t DeviceIdOf(const InputDevice* device) { return InputDeviceInTable(device) ? device->source.deviceId : 0; }

// The device being learnt (null none).
InputDevice* LearnInput() { return InputDeviceInTable(MidiLearnInput) ? MidiLearnInput : nullptr; }

}  // namespace

// Edits the entry with this key if the list has one, otherwise builds and appends it. An unusable
// device or key number counts as handled and returns true without a change.
bool InputKeyEffectsEdit(InputDevice* device, uint16_t layerId, uint32_t midiKey, EffectKey key, const float* values,
                         bool absolute) {
    if (midiKey >= 128) return true;
    std::vector<EffectEntry>* list = KeyList(device, layerId, midiKey);
    if (list == nullptr) return true;
    EffectEntry* entries = list->data();
    uint16_t count = static_cast<uint16_t>(list->size());
    const int32_t index = EffectListFind(entries, count, key);
    if (index >= 0) {
        // A removal of an entry left neutral frees it and moves the later ones down in place.
        const bool edited =
            EffectEntryEditValues(&entries, nullptr, &count, index, true, values, absolute, false, true, -1.0f, -1.0f);
        // The edit reports the new length through count. When one of three entries was removed,
        // count is 2 and the resize drops the leftover last record, whose contents were already
        // moved down.
        list->resize(count);
        return edited;
    }
    float prepared[3];
    // Works on a copy because the neutral values may be added to it; without given values all
    // three start as unset.
    for (uint32_t k = 0; k < 3; ++k) prepared[k] = values != nullptr ? values[k] : EffectValueUnset;
    // A relative change has no entry to build on here, so it is applied to the effect's neutral
    // values.
    if (!absolute) EffectValuesAddNeutral(key, prepared);
    EffectEntry* added = nullptr;
    uint16_t addedCount = 0;
    uint16_t addedCapacity = 0;
    // Builds the entry in a temporary one-element list, since the append function manages its own
    // array and not a vector.
    const bool appended =
        EffectListAppend(key, &added, nullptr, &addedCount, &addedCapacity, prepared, true, -1.0f, -1.0f, -1.0f) >= 0;
    if (appended) {
        try {
            list->push_back(added[0]);
        } catch (const std::bad_alloc&) {
            DLEffectEntryFree(&added[0]);
            std::free(added);
            return false;
        }
    }
    // Frees only the temporary array; the entry's slots now belong to the copy in the key's list.
    std::free(added);
    return appended;
}

bool DLInputEffectsEdit(EffectKey key, bool absolute, const float* values) {
    const int32_t midiKey = MidiLearnPitch;
    InputDevice* device = LearnInput();
    const uint32_t deviceId = DeviceIdOf(device);
    if (midiKey < 0 || deviceId == 0) return true;
    DLTrack* record = DLTrackRecord(-1);
    DLLayer* layers = record != nullptr && record->tables != nullptr ? record->tables->layers : nullptr;
    const uint16_t layerCount = layers != nullptr ? record->layerCount : 0;
    bool anySelected = false;
    for (uint16_t k = 0; k < layerCount; ++k) {
        DLLayer& layer = layers[k];
        if ((layer.flags & kLayerSelected) == 0) continue;
        anySelected = true;
        // Binds the layer to the learnt device. DLLearnKeyRemoveEffect and DLRecordingInputLayer
        // later compare this word with the device id.
        layer.settingWord = deviceId;
        InputKeyEffectsEdit(device, layer.id, static_cast<uint32_t>(midiKey), key, values, absolute);
    }
    // With no layer selected the effect goes to the master entry, layer id 0.
    if (!anySelected) InputKeyEffectsEdit(device, 0, static_cast<uint32_t>(midiKey), key, values, absolute);
    return true;
}

bool DLLearnKeyEffect(EffectKey key, bool absolute, const float* values) {
    const uint32_t state = MidiLearnMode;
    if (state == 0) return false;
    const int32_t midiKey = MidiLearnPitch;
    // Only state 2 with a key chosen makes an edit. Any other nonzero state still returns true,
    // and false is returned only when learning is off.
    if (state == 2 && midiKey >= 0) {
        EditLockGuard lock;
        DLInputEffectsEdit(key, absolute, values);
        ++MidiLearnCount;
    }
    return true;
}

bool DLLearnKeyRemoveEffect(EffectKey key) {
    const uint32_t state = MidiLearnMode;
    if (state == 0) return false;
    const int32_t midiKey = MidiLearnPitch;
    InputDevice* device = LearnInput();
    const uint32_t deviceId = DeviceIdOf(device);
    if (state != 2 || midiKey < 0 || deviceId == 0) return true;
    EditLockGuard lock;
    const auto removeFrom = [&](uint16_t layerId) {
        std::vector<EffectEntry>* list = KeyList(device, layerId, static_cast<uint32_t>(midiKey));
        if (list == nullptr) return;
        // The index advances only when nothing was erased, because the next entry slides into the
        // same place. The slots are freed before the erase, which drops just the record.
        for (size_t k = 0; k < list->size();) {
            if ((*list)[k].key == key) {
                DLEffectEntryFree(&(*list)[k]);
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(k));
            } else {
                ++k;
            }
        }
    };
    DLTrack* record = DLTrackRecord(-1);
    DLLayer* layers = record != nullptr && record->tables != nullptr ? record->tables->layers : nullptr;
    const uint16_t layerCount = layers != nullptr ? record->layerCount : 0;
    bool anySelected = false;
    for (uint16_t k = 0; k < layerCount; ++k) {
        if ((layers[k].flags & kLayerSelected) == 0) continue;
        // Set before the device is compared, so a selected layer bound to another device still
        // keeps the master entry from being changed.
        anySelected = true;
        if (layers[k].settingWord == deviceId) removeFrom(layers[k].id);
    }
    if (!anySelected) removeFrom(0);
    // Counts the attempt even when no entry matched the key.
    ++MidiLearnCount;
    return true;
}
