// Voice records: for each added-sound effect acting on a note (Harmony 0, Reverb 8, Delay 12, Chord 19)
// the entry and the extra voices it makes, handed from effect gathering to note rendering for one
// rendering step. A list holds at most kEffectVoiceRecordLimit records.
// Relies on render/effects/ (entries, key and neutrality tests), sounds/ (type constants, palette) and
// notation/chord_voice_offsets.h. Main thread or a render task, under the caller's lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;

// Records one list holds.
constexpr uint32_t kEffectVoiceRecordLimit = 8;
// Voices one record describes at most: the largest count clamped values give (Reverb's 15 echoes);
// anything larger is cut to it.
constexpr uint32_t kEffectVoiceParameterRoom = 15;

// One added-sound effect acting on a note.
struct EffectVoiceRecord {
    EffectEntry* entry;  // the effect; null when its private copy could not be made
    uint8_t owned;       // the entry and its slots belong to the record (made from a combo step)
    uint8_t copied;      // the entry is a private copy owned by the record (slots shared with the source)
    uint16_t voiceCount;  // extra voices the effect makes, at most kEffectVoiceParameterRoom
    float voiceParameters[kEffectVoiceParameterRoom];  // per voice: Reverb and Delay echo fraction,
                                                       // Chord semitone offset
};

// Offers one entry acting on the note (body: its body; note: its record, for Chord) for a record.
// Nothing is added when the list is full, the entry is neutral in its constants, or the body is a
// percussion note the entry's key does not apply to. An entry of one of the four requested types
// (typeA..typeD) is kept when active, or when owned and its type adds sound; its record (at index
// *count) holds the entry itself, or with copy a private copy of the entry record, owned and copied as
// given, and its voices: Harmony 1; Reverb and Delay n = |second constant| rounded (halves away from
// zero), capped at kEffectVoiceParameterRoom, voice i at (i + 1) / n; Chord the voices of
// ScaleHarmonyOffsets; any other type 0. A combo with palette steps offers each step of the four types
// or a combo as a temporary entry (owned), freeing those not taken, until the list is full.
// Returns true when a record was added for this entry itself.
bool EffectVoiceListCollect(const DLNoteData* body, const DLNote* note, EffectEntry* entry, uint32_t typeA,
                            uint32_t typeB, uint32_t typeC, uint32_t typeD, EffectVoiceRecord* records,
                            uint16_t* count, bool owned, bool copy);

// Releases what the records own: an owned entry's slots (DLEffectEntryFree), and the entry record of an
// owned or copied entry (the record's pointer is cleared). The count becomes 0.
void EffectVoiceListFree(EffectVoiceRecord* records, uint16_t* count);
