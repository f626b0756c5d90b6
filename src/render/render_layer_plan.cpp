// Layer plans of note renders (see render_layer_plan.h).
#include "render/render_layer_plan.h"

#include <algorithm>
#include <cstring>

#include "document/harmonics/harmonic_layout.h"
#include "render/effects/effect_key.h"

namespace {

// Render modes whose voices carry sounds with a layer plan of their own.
bool ModePlansSoundLayers(int32_t mode) { return mode == 0 || mode == 1 || mode == 9; }
// Render modes that gather no sounds at all: the plain and clipboard copies and note joining.
bool ModeGathersSounds(int32_t mode) { return mode != 3 && mode != 4 && mode != 8; }

}  // namespace

RenderLayerPlan::~RenderLayerPlan() { RenderLayerPlanFree(this); }

void RenderLayerPlanFree(RenderLayerPlan* plan) {
    if (plan->soundCount != 0) DLFreeSoundSources(plan->sounds, &plan->soundCount);
    plan->soundCount = 0;
}

void RenderLayerPlanMake(RenderLayerPlan* plan, const DLNoteData* source, const DLNote* note, int32_t track,
                         const EffectEntry* voiceEffect, int32_t mode) {
    RenderLayerPlanFree(plan);
    plan->neededHarmonics = kNoPlannedHarmonics;
    std::memset(plan->neededLayers, 0, sizeof(plan->neededLayers));
    if (note != nullptr && ModeGathersSounds(mode)) {
        // A voice added by a sound-adding effect (the voice's entry) may play the sounds of combos holding
        // that effect.
        const auto voiceType = static_cast<uint16_t>(voiceEffect != nullptr ? EffectKeyType(voiceEffect->key) : 0);
        const uint16_t* allowedType = voiceEffect != nullptr ? &voiceType : nullptr;
        plan->soundCount = DLCollectNoteSounds(source, note, plan->sounds, track, allowedType, mode);
        if (!NoteDataIsPercussion(source) && ModePlansSoundLayers(mode)) {
            plan->neededHarmonics = DLAllocateSoundLayers(source, plan->sounds, &plan->soundCount, plan->neededLayers,
                                                          plan->ownLayers, mode);
            return;
        }
    }
    std::memcpy(plan->ownLayers, source->layerCounts, sizeof(plan->ownLayers));
}

int RenderBodyGrowToPlan(DLNoteData* renderBody, const RenderLayerPlan& plan) {
    if (plan.neededHarmonics == kNoPlannedHarmonics) return 1;
    const uint32_t needed = std::min<uint32_t>(plan.neededHarmonics, kMaxHarmonics);
    // Counts kept past the harmonic count are only remembered for regrowth: those harmonics hold nothing.
    const auto held = [renderBody](uint32_t h) -> uint8_t {
        return h < renderBody->harmonicCount ? renderBody->layerCounts[h] : 0;
    };
    bool tooSmall = needed > renderBody->harmonicCount;
    for (uint32_t h = 0; h < needed && !tooSmall; ++h) tooSmall = plan.neededLayers[h] > held(h);
    if (!tooSmall) return 1;

    uint8_t layers[kMaxHarmonics];
    for (uint32_t h = 0; h < kMaxHarmonics; ++h) {
        layers[h] = h < needed ? std::max(plan.neededLayers[h], held(h)) : renderBody->layerCounts[h];
    }
    const uint32_t harmonics = std::max<uint32_t>(needed, renderBody->harmonicCount);
    return NoteDataRebuildHarmonics(renderBody, kFramesOfBody, harmonics, layers, kKeepPercussion, 0.0);
}
