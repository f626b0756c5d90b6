// A layer's sound set for live recording has its sound source loaded: the edit hands the layer's entry
// of the key to the shell's resolver; an edit that does not ask, or a failed one, loads nothing.
#include <gtest/gtest.h>

#include <vector>

#include "document/tracks/layer_record.h"
#include "document/tracks/layer_operations.h"
#include "document/effects/effect_entry.h"
#include "render/effects/effect_service_hooks.h"
#include "render/effects/effect_value_edits.h"
#include "support/scoped_hook.h"

namespace {

std::vector<EffectKey> resolvedKeys;

bool RecordResolve(const EffectEntry* entry) {
    resolvedKeys.push_back(entry->key);
    return true;
}

EffectServiceHooks ResolverHooks() {
    EffectServiceHooks hooks = InstalledHook(SetEffectServiceHooks);
    hooks.resolveSoundSource = RecordResolve;
    return hooks;
}

}  // namespace

TEST(LayerSoundResolution, OnlyAnEditAskingForItLoadsTheEntrysSoundSource) {
    ScopedHook<EffectServiceHooks> hooks(SetEffectServiceHooks, ResolverHooks());
    resolvedKeys.clear();
    DLLayer layer{};
    layer.id = 3;
    const EffectKey sound = (static_cast<EffectKey>(7) << 32) | 224;
    const float values[3] = {1.0f, EffectValueUnset, EffectValueUnset};
    ASSERT_TRUE(DLLayerEffectsEdit(&layer, sound, false, values, true, false));
    EXPECT_TRUE(resolvedKeys.empty()) << "an edit that did not ask loaded the sound";
    ASSERT_TRUE(DLLayerEffectsEdit(&layer, sound, false, values, true, true));
    EXPECT_EQ(resolvedKeys, std::vector<EffectKey>{sound}) << "the live edit did not load its entry's sound";
    EXPECT_FALSE(DLLayerEffectsEdit(nullptr, sound, false, values, true, true));
    EXPECT_EQ(resolvedKeys.size(), 1u) << "a refused edit loaded a sound";
    DLLayerFreeEffects(&layer);
}
