// The live application of an effect value (see live_effect_apply.h).
#include "audio_io/input_layers/live_effect_apply.h"

#include "audio_io/input_activity.h"
#include "audio_io/input_layers/live_note_table.h"
#include "document/layer_record.h"
#include "document/note_record.h"
#include "document/note_visibility.h"
#include "document/track_table.h"
#include "render/effects/effect_value_edits.h"

void DLLiveEffectApply(const InputSource* /*device*/, uint64_t effectKey, uint32_t /*single*/, const float* slots,
                       uint16_t layerId, int32_t liveNote, float time, uint32_t absolute, uint8_t /*pressure*/) {
    if (slots == nullptr) return;
    if (liveNote >= 0) {
        if (liveNote >= static_cast<int32_t>(DLLiveNoteTable.size())) return;
        DLLiveNote& live = DLLiveNoteTable[liveNote];
        DLTrack* record = DLTrackRecord(static_cast<int32_t>(live.track));
        if (record == nullptr || live.noteIndex >= record->noteLists[0].count) return;
        DLNote* note = &record->noteLists[0].notes[live.noteIndex];
        if (DLNoteEffectSet(note, effectKey, absolute != 0, time, slots)) {
            live.changed = 1;
            LiveNotesChanged = 1;
        }
        return;
    }
    const int32_t track = InputLayerTrack >= 0 ? InputLayerTrack : -1;
    if (DLLayer* layer = DLFindLayerRecord(layerId, track)) {
        DLLayerEffectsEdit(layer, effectKey, false, slots, absolute != 0, false);
    }
}
