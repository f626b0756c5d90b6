// Merging effect lists: deep copies of a list's entries (slots, envelopes and note-id lists of their
// own) appended to another list, which may first be emptied or cut down to the entries that sound.
// The copies are document/effects/effect_list_copies.h's; relies on document/effects/effect_list.h and
// render/effects/effect_application.h (the sound steps of a combo). Takes no lock: callers changing the
// lists of open documents hold the edit lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// How DLEffectListMerge treats the destination before appending.
constexpr int32_t kEffectMergeAppend = 0;     // keep every entry
constexpr int32_t kEffectMergeReplace = 1;    // release the whole list first
constexpr int32_t kEffectMergeKeepSounds = 2; // keep only the entries that sound

// Appends deep copies of the source entries (with soundsOnly, only the sounds: type 224) to the
// destination list {*entries, *companions or null, *count, *capacity}. Each copy gets heap slots of
// its own with copies of the constants and envelopes; start and end become the given ones when those
// are not negative; a copy in a list with companions acts on every layer. mode: kEffectMergeAppend,
// kEffectMergeReplace or kEffectMergeKeepSounds (entries that are not a sound of a non-zero first
// constant are released first). Returns true; true at once when there is nothing to copy; false when
// the list cannot grow (the destination, after the mode's clearing, keeps its entries) or a copy
// cannot be made (the copies appended before it stay).
bool DLEffectListMerge(const EffectEntry* source, uint16_t sourceCount, EffectEntry** entries,
                       LayerIdList** companions, uint16_t* count, uint16_t* capacity, int32_t mode, bool soundsOnly,
                       float start, float end);
