// Which effect types act in which pass: effect application asks the group of a type before it hands
// an entry to the type's applier (render/effects/effect_applier_table.h).
// Relies on render/effects/effect_application.h for the pass state. No state; any thread.
#pragma once

#include <cstdint>

struct EffectPassState;

// The pass in which a type acts.
enum class EffectDispatchGroup : uint8_t {
    kNone,         // acts in no pass (time effects, added voices, sounds, unused types)
    kBeforeSound,  // in sound pass 0
    kAfterSound,   // in the sound pass after the voice's sounds (sound pass 0 for a voice without sounds)
    kRepair,       // in the repair pass over summed amplitudes, after the sounds, on every voice
    kPhase,        // in phase pass 1
};

// The group of an effect type (not a combo: combos act through their steps).
EffectDispatchGroup DLEffectDispatchGroup(uint32_t type);

// True when an entry of the type acts in the state's current passes, by its group alone.
bool DLEffectTypeActsInPass(uint32_t type, const EffectPassState* state);
