// Setting an effect's values on a note's body (see note_effects_edit.h).
#include "render/effects/note_effects_edit.h"

#include "document/note_data.h"
#include "document/note_record.h"
#include "render/effects/effect_key.h"
#include "render/effects/effect_list.h"
#include "render/effects/effect_list_append.h"

// Looks up the body's entry of the key, then removes it if the effect cannot act on percussion,
// overwrites its first value if it exists, or appends a new entry. The lookup comes first because
// both removal and editing need the index.
bool DLNoteEffectsEdit(DLNote* note, EffectKey key, bool /*removeWhenNeutral*/, bool clamp, bool /*absolute*/,
                       float* values, float start, float end) {
    if (note == nullptr || note->part.body == nullptr || values == nullptr) return false;
    DLNoteData* body = note->part.body;
    const int32_t existing = DLNoteDataFindEffect(body, key);
    if (NoteDataIsPercussion(body) && !EffectKeyAppliesToPercussion(key)) {
        if (existing >= 0) DLNoteDataRemoveEffectAt(body, existing);
        return false;
    }
    if (existing >= 0) {
        // Every type has a first slot; only it is edited for now.
        EffectEntry& entry = body->effects[existing];
        if (!EffectValueIsUnset(values[0])) {
            // Current and base slots take the same constant, so the two do not drift apart; an
            // envelope on the slot is not touched here.
            if (entry.currentSlots != nullptr) entry.currentSlots[0].value = values[0];
            if (entry.baseSlots != nullptr) entry.baseSlots[0].value = values[0];
        }
        EffectEntryRoundShiftPitch(&entry, values);
        return true;
    }
    // A negative end replaces both times, so the start passed with it is ignored.
    if (end < 0.0f) {
        start = note->start;
        end = note->end;
    }
    return EffectListAppend(key, &body->effects, nullptr, &body->effectCount, &body->effectCapacity, values, clamp,
                            -1.0f, start, end) >= 0;
}
