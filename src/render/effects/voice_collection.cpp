// The added-sound voices of a note (see voice_collection.h). The gathered track entries are a temporary
// array freed before returning; the records keep their own copies of them.
#include "render/effects/voice_collection.h"

#include <cstdlib>

#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_gathering.h"

uint32_t DLCollectVoices(DLNoteData* body, const DLNote* note, uint32_t typeA, uint32_t typeB, uint32_t typeC,
                         uint32_t typeD, EffectVoiceRecord* records, uint16_t* count, int32_t track) {
    if (body == nullptr || note == nullptr || records == nullptr || count == nullptr) return 0;
    if (DLTrackRecord(track) == nullptr) return 0;
    EffectEntry* gathered = nullptr;
    const uint16_t gatheredCount = DLGatherTrackEffects(body, note, track, &gathered, false, true);
    for (uint16_t i = 0; i < gatheredCount && *count < kEffectVoiceRecordLimit; ++i) {
        EffectVoiceListCollect(body, note, &gathered[i], typeA, typeB, typeC, typeD, records, count, false, true);
    }
    std::free(gathered);
    for (uint16_t i = 0; i < body->effectCount && *count < kEffectVoiceRecordLimit; ++i) {
        EffectVoiceListCollect(body, note, &body->effects[i], typeA, typeB, typeC, typeD, records, count, false,
                               false);
    }
    uint32_t voices = 0;
    for (uint16_t i = 0; i < *count; ++i) voices += records[i].voiceCount;
    return voices;
}
