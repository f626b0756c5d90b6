// Effect edits over a time range (see effect_range_edits.h).
#include "render/effects/effect_range_edits.h"

#include "document/notes/note_data.h"
#include "render/effects/effect_list_merge.h"

bool DLNoteDataInsertEffects(const EffectEntry* source, uint16_t count, DLNoteData* body, int32_t mode,
                             bool soundsOnly, float start, float end) {
    if (body == nullptr) return false;
    // The list's fields go by address because the merge may reallocate or free the array and
    // change both counters. A body's list has no companions, hence the null.
    return DLEffectListMerge(source, count, &body->effects, nullptr, &body->effectCount, &body->effectCapacity,
                             mode, soundsOnly, start, end);
}

int DLNoteDataCopyEffects(const DLNoteData* source, DLNoteData* destination, int mode, int soundsOnly,
                          float start, float end) {
    // A missing body counts as nothing to copy and reports success, whereas
    // DLNoteDataInsertEffects reports false for a null body.
    if (source == nullptr || destination == nullptr) return 1;
    return DLNoteDataInsertEffects(source->effects, source->effectCount, destination, mode, soundsOnly != 0, start,
                                   end)
               ? 1
               : 0;
}
