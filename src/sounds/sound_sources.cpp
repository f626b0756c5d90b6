// The sound sources of an effect entry (see sound_sources.h).
#include "sounds/sound_sources.h"

#include "render/effects/effect_key.h"
#include "sounds/palette_entry.h"
#include "sounds/sound_lookup.h"

namespace {

constexpr uint32_t kComboDepthLimit = 16;

void Collect(EffectKey key, uint32_t depth, std::vector<SoundSource>* out) {
    if (EffectKeyType(key) == kEffectTypeSound) {
        const int32_t track = DLSoundSourceTrack(&key, false, 0, nullptr);
        if (track >= 0) out->push_back({key, track});
        return;
    }
    if (EffectKeyType(key) != kEffectTypeCombo || depth >= kComboDepthLimit) return;
    const PaletteEntry* combo = PaletteEntryFind(key);
    if (combo == nullptr || combo->steps == nullptr) return;
    for (uint16_t s = 0; s < combo->stepCount; ++s) Collect(combo->steps[s].key, depth + 1, out);
}

}  // namespace

std::vector<SoundSource> DLCollectSoundSources(const EffectEntry* entry, int32_t /*mode*/) {
    std::vector<SoundSource> sources;
    if (entry != nullptr) Collect(entry->key, 0, &sources);
    return sources;
}

float DLTrackStrongestFrequency(int32_t /*track*/) { return 0.0f; }
