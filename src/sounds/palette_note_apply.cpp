// Applying one Sound Palette entry to a single note (see palette_note_apply.h). Main thread.
#include "sounds/palette_note_apply.h"

#include <algorithm>

#include "document/effect_type_constants.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/effect_value_edits.h"
#include "render/effects/note_time_effects.h"
#include "document/effects/palette_entry.h"

namespace {

// The entry's value curves ride on the note's entry of its key: a curve with relative times spans the
// note as it spans its slider's reference; the points are offsets from the constants just set.
void CopySliderEnvelopes(DLNote* note, EffectKey key, const PaletteEntry& palette) {
    DLNoteData* body = note->part.body;
    const int32_t index = DLNoteDataFindEffect(body, key);
    if (index < 0) return;
    EffectEntry& e = body->effects[index];
    if (e.currentSlots == nullptr) return;
    const uint32_t slots = std::min<uint32_t>({palette.sliderCount, DLEffectValueCount(EffectKeyType(key)),
                                               kEffectValueSlotLimit});
    const float span = note->end - note->start;
    for (uint32_t k = 0; k < slots; ++k) {
        const PaletteSlider& slider = palette.sliders[k];
        const EffectEnvelope* curve = slider.envelope;
        if (curve == nullptr || curve->count == 0) continue;
        EffectSlot* slot = &e.currentSlots[k];
        EffectEnvelopeClear(slot, false);
        if (!EffectEnvelopeGrow(slot, curve->count)) continue;
        const float scale = slider.envelopeSpan != 0.0f && span > 0.0f ? span / slider.envelopeSpan : 1.0f;
        for (uint32_t i = 0; i < curve->count; ++i) {
            const float t = curve->points[i].time;
            slot->envelope->points[i] = EffectPoint{t == kEffectFarTime ? t : t * scale, curve->points[i].value};
        }
        slot->envelope->count = curve->count;
    }
}

}  // namespace

bool DLNoteApplyPaletteEffect(EffectKey key, uint32_t noteIndex, int32_t track, int32_t reserved) {
    (void)reserved;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || noteIndex >= record->noteLists[0].count) return false;
    DLNote* note = &record->noteLists[0].notes[noteIndex];
    if (note->part.body == nullptr) return false;
    float values[3] = {EffectValueUnset, EffectValueUnset, EffectValueUnset};
    const PaletteEntry* entry = PaletteEntryFind(key);
    if (entry != nullptr) {
        const uint32_t sliders = std::min<uint32_t>(3, entry->sliderCount);
        for (uint32_t k = 0; k < sliders; ++k) {
            values[k] = PaletteEntrySliderValue(key, k, 1, entry->sliders[k].position);
        }
    }
    DLNoteEffectsEdit(note, key, true, true, true, values, -1.0f, -1.0f);
    if (entry != nullptr) CopySliderEnvelopes(note, key, *entry);
    // A combo's or preset's steps act through its entry when the note renders; a step that moves time
    // re-times the note now.
    if (DLEffectAltersTime(key, false)) DLNoteApplyTimeEffects(note, DLResolveTrack(track), nullptr, 0);
    NoteLayerMarkDirty(note);
    return true;
}
