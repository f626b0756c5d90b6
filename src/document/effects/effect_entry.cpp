// Slot arrays of effect entries and the point storage of envelopes (see effect_entry.h). Heap storage
// and the editing view's pools (effect_pools.h); nothing here takes a lock: the callers hold the edit
// lock for lists of open documents.
#include "document/effects/effect_entry.h"

#include <cstdlib>
#include <cstring>

#include "document/effect_type_constants.h"
#include "document/effects/effect_pools.h"

namespace {

// Also turns the 65535 marker into an ordinary empty list, since the count becomes 0 whatever it
// was. The envelope must not be null.
void ClearNoteIds(EffectEnvelope* envelope) {
    std::free(envelope->noteIds);
    envelope->noteIds = nullptr;
    envelope->noteIdCount = 0;
}

// Gives target the note-id list of source: a new array when source's list holds ids, else no array
// with the count 0, or 65535 for a list not in use. An array that cannot be had leaves the list empty.
void CopyNoteIds(const EffectEnvelope* source, EffectEnvelope* target) {
    ClearNoteIds(target);
    const uint16_t count = source->noteIdCount;
    // 65535 is a marker and not a length, so it is passed on before anything is sized by the
    // count.
    if (count == 65535) {
        target->noteIdCount = 65535;
        return;
    }
    if (count == 0 || source->noteIds == nullptr) return;
    auto* ids = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * count));
    if (ids == nullptr) return;
    std::memcpy(ids, source->noteIds, sizeof(uint16_t) * count);
    // Array and count are set together and only after the allocation succeeded, so the count never
    // promises ids that are not there.
    target->noteIds = ids;
    target->noteIdCount = count;
}

// Makes the slot's envelope hold exactly the source envelope's points, count, scale and note ids.
bool CopyEnvelopeInto(const EffectEnvelope* source, EffectSlot* slot) {
    // Room for the source's points whatever the destination held before.
    if (slot->envelope != nullptr) slot->envelope->count = 0;
    // With the count at 0, the room asked for is exactly the source's count: a destination with
    // capacity 8 taking 5 points keeps its array, one with capacity 3 grows to 5. A source without
    // points still gives the slot an envelope.
    if (!EffectEnvelopeGrow(slot, source->count)) return false;
    EffectEnvelope* target = slot->envelope;
    if (source->count != 0 && source->points != nullptr) {
        std::memcpy(target->points, source->points, sizeof(EffectPoint) * source->count);
    }
    // A source that counts points but has no array is taken as empty, so the count covers only
    // copied points.
    target->count = source->points != nullptr ? source->count : 0;
    target->scale = source->scale;
    CopyNoteIds(source, target);
    return true;
}

}  // namespace

bool EffectEntryAllocSlots(EffectEntry* entry, uint32_t n, int32_t pool) {
    if (entry == nullptr) return false;
    DLEffectEntryFree(entry);
    // Releasing pooled slots leaves the pointers in place. Clearing them here keeps a failed
    // allocation from leaving the entry attached to its old slots.
    entry->currentSlots = nullptr;
    entry->baseSlots = nullptr;
    // One pooled run serves both arrays: with n = 2, slots 0 and 1 are the current ones and slots
    // 2 and 3 the base ones.
    if (EffectSlot* pooled = EffectSlotPoolTake(pool, n)) {
        entry->currentSlots = pooled;
        entry->baseSlots = pooled + n;
        return true;
    }
    // calloc of zero elements may return null, which would look like a failure, so at least one
    // slot is requested.
    const size_t slots = n == 0 ? 1 : n;
    auto* current = static_cast<EffectSlot*>(std::calloc(slots, sizeof(EffectSlot)));
    auto* base = static_cast<EffectSlot*>(std::calloc(slots, sizeof(EffectSlot)));
    if (current == nullptr || base == nullptr) {
        std::free(current);
        std::free(base);
        return false;
    }
    entry->currentSlots = current;
    entry->baseSlots = base;
    return true;
}

// The slot count comes from the key, so the key must still have the type the slots were allocated
// for. Call this before changing the key to a type with another value count.
void DLEffectEntryFree(EffectEntry* entry) {
    if (entry == nullptr) return;
    const uint32_t n = DLEffectValueCount(EffectKeyType(entry->key));
    // Testing the current array is enough, because both arrays come from the same source.
    // Envelopes are heap allocations even on pooled slots, so they are freed here while the arrays
    // must not be passed to free.
    if (EffectSlotPoolHolds(entry->currentSlots)) {
        for (uint32_t k = 0; k < n; ++k) {
            EffectEnvelopeClear(&entry->currentSlots[k], true);
            if (entry->baseSlots != nullptr) EffectEnvelopeClear(&entry->baseSlots[k], true);
        }
        return;
    }
    EffectSlotArrayFree(&entry->currentSlots, n);
    EffectSlotArrayFree(&entry->baseSlots, n);
}

bool EffectEnvelopeReserve(EffectEnvelope** envelope, uint32_t n) {
    if (envelope == nullptr) return false;
    if (*envelope == nullptr) {
        auto* made = static_cast<EffectEnvelope*>(std::calloc(1, sizeof(EffectEnvelope)));
        if (made == nullptr) return false;
        made->scale = 1.0f;
        *envelope = made;
    }
    if (n == 0) return true;
    EffectEnvelope* target = *envelope;
    // Summed in 64 bits so that a large count plus n cannot wrap and pass as fitting.
    const uint64_t wanted = uint64_t{target->count} + n;
    if (wanted <= target->capacity) return true;
    if (wanted > UINT32_MAX) return false;
    if (target->capacity == 0) {
        auto* points = static_cast<EffectPoint*>(std::calloc(n, sizeof(EffectPoint)));
        if (points == nullptr) return false;
        std::free(target->points);
        target->points = points;
        target->capacity = n;
        return true;
    }
    // The result is kept apart from the old pointer, because a failed realloc leaves the old block
    // valid and owned. With count 3, capacity 4 and n = 3, the array grows to 6 and points 4 and 5
    // are zeroed.
    auto* grown = static_cast<EffectPoint*>(std::realloc(target->points, wanted * sizeof(EffectPoint)));
    if (grown == nullptr) return false;
    std::memset(grown + target->capacity, 0, (wanted - target->capacity) * sizeof(EffectPoint));
    target->points = grown;
    target->capacity = static_cast<uint32_t>(wanted);
    return true;
}

bool EffectEnvelopeGrow(EffectSlot* slot, uint32_t n) {
    if (slot == nullptr) return false;
    return EffectEnvelopeReserve(&slot->envelope, n);
}

void EffectEnvelopeClear(EffectSlot* slot, bool freeEnvelope) {
    if (slot == nullptr || slot->envelope == nullptr) return;
    EffectEnvelope* envelope = slot->envelope;
    std::free(envelope->points);
    envelope->points = nullptr;
    envelope->count = 0;
    envelope->capacity = 0;
    envelope->scale = 1.0f;
    ClearNoteIds(envelope);
    if (!freeEnvelope) return;
    std::free(envelope);
    slot->envelope = nullptr;
}

void EffectSlotArrayFree(EffectSlot** slots, uint32_t n) {
    if (slots == nullptr || *slots == nullptr) return;
    for (uint32_t k = 0; k < n; ++k) EffectEnvelopeClear(&(*slots)[k], true);
    std::free(*slots);
    *slots = nullptr;
}

bool EffectSlotsCopy(const EffectSlot* source, EffectSlot* destination, uint32_t n, bool envelopesOnly) {
    if (n == 0) return true;
    if (source == nullptr || destination == nullptr) return false;
    for (uint32_t k = 0; k < n; ++k) {
        const EffectEnvelope* from = source[k].envelope;
        EffectSlot& to = destination[k];
        if (!envelopesOnly) {
            // The destination's envelope is freed before the source's is read, so the two arrays
            // must not be the same or share envelopes.
            EffectEnvelopeClear(&to, true);
            to.value = source[k].value;
        }
        // In an envelopes-only copy, a source slot without an envelope leaves the destination's
        // envelope as it is; it does not remove it.
        if (from == nullptr) continue;
        if (!CopyEnvelopeInto(from, &to)) return false;
    }
    return true;
}
