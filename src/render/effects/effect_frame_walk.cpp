// The applier frame walk (see effect_frame_walk.h). No state.
#include "render/effects/effect_frame_walk.h"

#include "document/effect_type_constants.h"
#include "document/effects/effect_envelope.h"

// Supplies the decisions behind EffectWalkFrames: it asks once whether a slot has an envelope,
// then tests each frame's time and fetches the values to hand to the visitor. With limits 1.0 to
// 2.0, a frame at 0.5 is skipped, one at 1.0 applied, and one at 2.0 ends the walk.
EffectFrameTest EffectFrameTestAt(const EffectEntry* entry, float t) {
    if (!(entry->end > 0.0f)) return EffectFrameTest::kApply;
    if (t >= entry->end) return EffectFrameTest::kStop;
    if (t < entry->start) return EffectFrameTest::kSkip;
    return EffectFrameTest::kApply;
}

bool EffectSlotsHaveEnvelope(const EffectEntry* entry, uint32_t slotCount) {
    if (entry == nullptr || entry->currentSlots == nullptr) return false;
    // The smallest bound wins, so a caller may pass a slotCount larger than the type's number of
    // values without reading past them.
    const uint32_t n = std::min({slotCount, DLEffectValueCount(EffectKeyType(entry->key)), kEffectValueSlotLimit});
    for (uint32_t k = 0; k < n; ++k) {
        if (entry->currentSlots[k].envelope != nullptr) return true;
    }
    return false;
}

void EffectWalkValues(const EffectEntry* entry, bool evaluate, bool clamp, float t, float* out) {
    if (entry == nullptr || entry->currentSlots == nullptr) return;
    const uint32_t n = std::min(DLEffectValueCount(EffectKeyType(entry->key)), kEffectValueSlotLimit);
    if (evaluate) {
        EffectEnvelopeEvaluate(entry, out, kEvaluateAllSlots, clamp, t, 1.0f);
        return;
    }
    for (uint32_t k = 0; k < n; ++k) out[k] = entry->currentSlots[k].value;
}
