// Effect lists as data: making room in a list of effect entries, finding an entry by key, removing
// entries (with the companion layer-id lists of a track's list) and releasing a whole list. A list is
// {entries, companions or none, count, capacity}, its arrays malloc-family allocations, at most
// kEffectListLimit entries; entries past the count hold nothing the list owns.
// Relies on document/effects/effect_entry.h, effect_neutrality.h and effect_class_tests.h. Takes no lock: callers changing
// the lists of open documents hold the edit lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;

// The most entries one effect list holds. Project, undo and instrument files count a list's entries
// in one byte, so a list never grows past what that byte can say and every list saved reads back whole.
constexpr uint32_t kEffectListLimit = 255;

// Makes room for extra more entries after the count in use. Nothing changes when count + extra fits
// the capacity. An empty list (capacity 0) gets zeroed arrays of extra entries (and companions, when
// companions is given); otherwise both arrays grow to count + extra with the added part (from index
// count) zeroed, and the capacity becomes count + extra. Returns false, the list as it was, when
// count + extra exceeds kEffectListLimit or an allocation fails.
bool EffectListReserve(EffectEntry** entries, LayerIdList** companions, uint16_t count, uint16_t* capacity,
                       uint32_t extra);

// Releases every entry in use (DLEffectEntryFree) and, when companions is given, every companion's
// layer-id array; frees both arrays, clears both pointers and sets count and capacity to 0. Null
// addresses and empty lists are fine; a count beyond the capacity is read as the capacity.
void EffectListFree(EffectEntry** entries, LayerIdList** companions, uint16_t* count, uint16_t* capacity);

// Index of the first entry whose key equals key; -1 when none (or entries is null).
int32_t EffectListFind(const EffectEntry* entries, uint16_t count, EffectKey key);

// Removes entry index: it is released with its companion's layer-id array, later entries and
// companions move down one place and the count drops by one. Removing a type-14 entry first gives
// every other entry that is not of type 14 its base constants back as current constants and removes
// those that are then not active. Nothing for an index outside the list.
void EffectListRemoveAt(EffectEntry* entries, LayerIdList** companions, uint16_t* count, int32_t index);

// Releases entry i (which must be in the list) with its companion (companions may be null) and closes
// the gap, with no other change: EffectListRemoveAt without its type-14 rule. The vacated last place is
// zeroed so that no pointer is held twice.
void EffectListRemoveEntry(EffectEntry* entries, LayerIdList* companions, uint16_t* count, uint32_t i);

// Removes, in list order, every entry whose key equals key. Nothing when none does.
void EffectListRemoveKey(EffectEntry* entries, LayerIdList** companions, uint16_t* count, EffectKey key);

// EffectListRemoveAt on the body's own list (no companions). Null is allowed.
void DLNoteDataRemoveEffectAt(DLNoteData* body, int32_t index);

// EffectListFind on the body's own list; -1 for a null body.
int32_t DLNoteDataFindEffect(const DLNoteData* body, EffectKey key);
