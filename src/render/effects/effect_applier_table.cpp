// The applier of each effect type (see effect_applier_table.h): one case per type that has an
// applier.
#include "render/effects/effect_applier_table.h"

EffectApplier DLEffectApplierFor(uint32_t type) {
    switch (type) {
        // Interim: no per-type applier is built yet, so every type applies nothing.
        default:
            return nullptr;
    }
}

EffectWarpApplier DLEffectWarpApplierFor(uint32_t type) {
    switch (type) {
        // Interim: the duration warps of Warp Time and Fit To Bars are not built yet.
        default:
            return nullptr;
    }
}
