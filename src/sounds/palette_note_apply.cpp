// Applying one Sound Palette entry to a single note (see palette_note_apply.h). Main thread.
#include "sounds/palette_note_apply.h"

#include <algorithm>

#include "document/note_record.h"
#include "document/track_table.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/effect_value_edits.h"
#include "sounds/palette_entry.h"

bool DLNoteApplyPaletteEffect(EffectKey key, uint32_t noteIndex, int32_t track, int32_t reserved) {
    (void)reserved;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || noteIndex >= record->noteLists[0].count) return false;
    DLNote* note = &record->noteLists[0].notes[noteIndex];
    if (note->part.body == nullptr) return false;
    float values[3] = {EffectValueUnset, EffectValueUnset, EffectValueUnset};
    if (const PaletteEntry* entry = PaletteEntryFind(key); entry != nullptr) {
        const uint32_t sliders = std::min<uint32_t>(3, entry->sliderCount);
        for (uint32_t k = 0; k < sliders; ++k) {
            values[k] = PaletteEntrySliderValue(key, k, 1, entry->sliders[k].position);
        }
    }
    DLNoteEffectsEdit(note, key, true, true, true, values, -1.0f, -1.0f);
    EffectServiceMarkNoteDirty(note);
    return true;
}
