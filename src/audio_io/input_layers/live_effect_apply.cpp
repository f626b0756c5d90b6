// The live application of an effect value (see live_effect_apply.h).
#include "audio_io/input_layers/live_effect_apply.h"

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_effect_recording.h"
#include "audio_io/input_layers/live_note_table.h"
#include "document/analysis/input_activity.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_visibility.h"
#include "render/effects/effect_value_edits.h"

// Applies one effect value from an input device in up to two steps. With a negative liveNote it
// first edits the layer's own effects and marks that layer's unreleased live notes as changed;
// then, for a layer or a single note alike, it hands the change to DLRecordLiveEffect. Null slots
// or a liveNote at or past the table's size end the call before anything is touched.
void DLLiveEffectApply(const InputSource* device, uint64_t effectKey, uint32_t single, const float* slots,
                       uint16_t layerId, int32_t liveNote, float time, uint32_t absolute, uint8_t pressure) {
    if (slots == nullptr) return;
    if (liveNote >= static_cast<int32_t>(DLLiveNoteTable.size())) return;
    // Without a device the id is -1, which DLRecordLiveEffect accepts without looking for a device
    // record.
    const int32_t deviceId =
        device != nullptr && device->kind != kInputKindNone ? static_cast<int32_t>(device->deviceId) : -1;
    if (liveNote < 0) {
        const int32_t track = InputLayerTrack >= 0 ? InputLayerTrack : -1;
        if (DLLayer* layer = DLFindLayerRecord(layerId, track)) {
            DLLayerEffectsEdit(layer, effectKey, false, slots, absolute != 0, false);
        }
        // The held notes of the layer sound with it.
        for (DLLiveNote& live : DLLiveNoteTable) {
            if (live.layerId != layerId || live.released != 0) continue;
            live.changed = 1;
            LiveNotesChanged = 1;
        }
    }
    DLRecordLiveEffect(deviceId, effectKey, single != 0, slots, layerId, liveNote, absolute != 0, pressure != 0, time);
}
