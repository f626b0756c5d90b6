// The applier of each effect type: one table, so that a new applier is one line in it. Effect
// application looks an applier up after the type's pass test (render/effects/effect_entry_dispatch.h)
// and calls it on the render body. No state; any thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNoteData;
struct EffectPassState;

// Applies one entry of its type to the render body in the current pass (track -1 = current) and
// raises the state's flags (changed, pitch moved, snapped, whole range) for what it did.
using EffectApplier = void (*)(DLNoteData* body, int32_t track, const EffectEntry* entry, EffectPassState* state);

// Warps the body's per-frame durations for one time entry (noteStart: track seconds); true when they
// changed.
using EffectWarpApplier = bool (*)(DLNoteData* body, const EffectEntry* entry, float noteStart);

// The applier of a type; null when the type has none (nothing is applied).
EffectApplier DLEffectApplierFor(uint32_t type);

// The duration warp of a time type (Warp Time, Fit To Bars); null when none.
EffectWarpApplier DLEffectWarpApplierFor(uint32_t type);
