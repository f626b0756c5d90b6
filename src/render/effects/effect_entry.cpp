// Slot arrays of effect entries and the point storage of envelopes (see effect_entry.h). Plain heap
// storage; nothing here takes a lock: the callers hold the edit lock.
#include "render/effects/effect_entry.h"

#include <cstdlib>
#include <cstring>

// Interim: every request is served from the heap (the editing view's two slot pools do not exist yet),
// and slot arrays the entry held before are not released.
bool EffectEntryAllocSlots(EffectEntry* entry, uint32_t n, int32_t pool) {
    (void)pool;
    if (entry == nullptr) return false;
    entry->currentSlots = nullptr;
    entry->baseSlots = nullptr;
    auto* current = static_cast<EffectSlot*>(std::calloc(n == 0 ? 1 : n, sizeof(EffectSlot)));
    auto* base = static_cast<EffectSlot*>(std::calloc(n == 0 ? 1 : n, sizeof(EffectSlot)));
    if (current == nullptr || base == nullptr) {
        std::free(current);
        std::free(base);
        return false;
    }
    entry->currentSlots = current;
    entry->baseSlots = base;
    return true;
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
    auto* grown = static_cast<EffectPoint*>(std::realloc(target->points, wanted * sizeof(EffectPoint)));
    if (grown == nullptr) return false;
    std::memset(grown + target->capacity, 0, (wanted - target->capacity) * sizeof(EffectPoint));
    target->points = grown;
    target->capacity = static_cast<uint32_t>(wanted);
    return true;
}
