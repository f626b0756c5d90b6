// Effect tails of notes (see note_effect_tail.h).
#include "render/note_effect_tail.h"

#include <cstdlib>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "render/bar_tables.h"
#include "render/effects/effect_gathering.h"
#include "render/effects/render_time_hooks.h"

float DLNoteBarDuration(const DLNote* note, int32_t track) {
    if (note == nullptr) return 0.0f;
    return DLTrackBarDurationAt(track, (note->placementStart + note->placementEnd) / 2.0f);
}

float DLNoteEffectTail(const DLNote* note, int32_t track) {
    if (note == nullptr || note->part.body == nullptr) return 0.0f;
    const DLNoteData* body = note->part.body;
    const float bar = DLNoteBarDuration(note, track);
    float reverbTail = 0.0f;
    float delayTail = 0.0f;
    EffectEntry* gathered = nullptr;
    const uint16_t gatheredCount = DLGatherTrackEffects(body, note, track, &gathered, true, true);
    for (uint16_t i = 0; i < gatheredCount; ++i) {
        DLEffectTails(&gathered[i], track, bar, &reverbTail, &delayTail, false);
    }
    std::free(gathered);
    for (uint16_t i = 0; i < body->effectCount; ++i) {
        DLEffectTails(&body->effects[i], track, bar, &reverbTail, &delayTail, false);
    }
    return reverbTail + delayTail;
}

float EffectVoiceTail(const DLNote* note, const EffectEntry* entry, uint32_t /*voices*/, int32_t track) {
    if (note == nullptr || entry == nullptr) return 0.0f;
    float reverbTail = 0.0f;
    float delayTail = 0.0f;
    DLEffectTails(entry, track, DLNoteBarDuration(note, track), &reverbTail, &delayTail, false);
    return reverbTail + delayTail;
}
