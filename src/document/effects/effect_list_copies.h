// Deep copies of effect entries appended to an effect list: each copy gets slots, envelopes and note-id
// lists of its own, so the two lists never share storage. Relies on document/effects/effect_entry.h,
// document/effects/effect_list.h and document/effect_type_constants.h (the value count of each type).
// Takes no lock: callers changing the lists of open documents hold the edit lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// The onlyType argument that copies entries of every type.
constexpr uint32_t kCopyEveryEffectType = 0xFFFFFFFF;

// The number of source entries (sourceCount of them; none when source is null) of type onlyType
// (kCopyEveryEffectType: every entry).
uint32_t EffectListCopyCount(const EffectEntry* source, uint16_t sourceCount, uint32_t onlyType);

// Appends deep copies of the source entries of type onlyType (kCopyEveryEffectType: all) to the list
// {*entries, *companions or null, *count, *capacity}. Each copy gets heap slots of its own with copies of
// the constants and envelopes (an entry without slots copies as zeroed slots); start and end become the
// given ones when those are not negative; a copy in a list with companions acts on every layer. Returns
// true; true at once when there is nothing to copy; false when the list cannot grow (it keeps its
// entries) or a copy cannot be made (the copies appended before it stay).
bool EffectListAppendCopies(const EffectEntry* source, uint16_t sourceCount, EffectEntry** entries,
                            LayerIdList** companions, uint16_t* count, uint16_t* capacity, uint32_t onlyType,
                            float start, float end);
