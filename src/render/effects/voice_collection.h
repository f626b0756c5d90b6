// The added-sound voices of a note: for each active track-level entry acting on it and then each entry
// of its own list of the four asked types, the voices the entry makes (voice_records.h). The mixer and
// the bake command render one voice per listed voice. Relies on render/effects/effect_gathering.h and
// render/effects/voice_records.h. Main thread or a render task, under the caller's lock.
#pragma once

#include <cstdint>

#include "render/effects/voice_records.h"

struct DLNote;
struct DLNoteData;

// Appends to records (at most kEffectVoiceRecordLimit; *count in/out) the voices of the track-level
// entries gathered for the note (each record owning a private copy of its entry) and then of the body's
// own entries, for the effect types typeA..typeD. Returns the sum of the voice counts of all records;
// 0 for a bad track (-1 = current), a null body or note. The caller releases the records with
// EffectVoiceListFree.
uint32_t DLCollectVoices(DLNoteData* body, const DLNote* note, uint32_t typeA, uint32_t typeB, uint32_t typeC,
                         uint32_t typeD, EffectVoiceRecord* records, uint16_t* count, int32_t track);
