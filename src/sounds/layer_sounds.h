// Layer sounds: the sound a layer gets by default (the palette sound whose name best matches the
// default sound name of its instrument, or its own name), giving a layer a sound when it has none, and
// loading every sound the current track uses. Relies on document/effects/palette_table.h, sounds/sound_lookup.h,
// sounds/effect_list_types.h and render/effects/effect_value_edits.h (setting a layer's effect).
// Main thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLLayer;

// Most sound keys one preload collects; further keys are dropped.
constexpr uint32_t kPreloadSoundLimit = 1024;

// The default sound name of a built-in instrument id ("Piano" for 3, "Hi-Hat - Closed" for the
// metronome layer 65533, ...), or null when the id has none (the layer's own name is used then).
const char16_t* DefaultSoundNameForInstrument(uint16_t id);

// The key of the palette sound (type 224) whose name best matches target: for each sound name N of
// length n and each offset k < max(1, n - 3), c counts the positions i < min(n - k, length of target)
// where N[k + i] and target[i] are equal as one-character strings ignoring case, u = max(0, n - c); a
// larger c wins, then a smaller u (the first in table order among equals). 0 when the palette holds no
// sound.
EffectKey BestSoundForName(const char16_t* target);

// Picks the best sound for the layer's default sound name (or its own name); with resolve its track is
// loaded; with apply the layer gets it at level 100 on its sounds list (its recording list while an input
// device records into it) and the result is that edit's. False without a layer, without sounds, or when
// apply is not set.
bool DLFindSoundForInstrument(DLLayer* layer, bool apply, bool resolve);

// Gives the layer a sound (DLFindSoundForInstrument with apply) when its sounds list holds none, also
// inside combos; false when that fails. Then, with resolve, resolves every entry of that list. True
// otherwise.
bool DLEnsureLayerSound(DLLayer* layer, bool resolve);

// Loads the category Feps of every sound the current track uses: the sounds of its track effects, of
// every note body's effects in note order and of every note group's effects in group order (combos
// through their steps), at most kPreloadSoundLimit distinct keys. False when there is no current track.
bool DLPreloadTrackSounds();
