// Steps of Sound Palette combos and presets: adding a step, finding one by its whole key, whether a
// step acts at a position of its combo's slider, and the combos that hold a key at any depth.
// Relies on document/effects/palette_table.h and document/effect_type_constants.h. Main thread for changes;
// readers (effect application) under the caller's lock.
#pragma once

#include <cstdint>

#include "document/effects/palette_entry.h"

// Adds a step to combo (null = the last entry of the table), which must be of type 240. A sound (type
// 224) keeps its whole key and is refused when the combo already holds it; any other key gets the
// combo's current step count as its sub-key, so steps of one effect are told apart. position -1
// appends; p >= 0 inserts at min(p, count). The step's sliders follow its type; the step array grows
// by one when full. Returns the step (good until the combo next changes), or null: empty table, not a
// combo, a repeated sound, or storage failed (the combo is then unchanged).
PaletteStep* PaletteEntryAddStep(PaletteEntry* combo, const char16_t* name, uint32_t iconIndex, uint16_t iconGlyph,
                                 EffectKey key, uint8_t auxFlag, int32_t position);

// The step of the entry whose key equals key in all 64 bits, first in order; null when none.
PaletteStep* PaletteEntryFindStep(const PaletteEntry* entry, EffectKey key);

// Index of the step (whole-key comparison) in the combo the combo key names; -1 when the combo is
// missing or holds no such step.
int32_t PaletteStepIndex(EffectKey comboKey, EffectKey stepKey);

// True when step (0-based) of the entry acts at the combo slider's position (0..1): a step that adds
// sound (Harmony, Reverb, Delay, Chord) and is not the last step always does; otherwise one of its first
// DLEffectSliderCount values (PaletteStepValueAt) lies more than 0.005 from its neutral, or that slider
// has an envelope. False for a null entry or a step outside it.
bool PaletteStepIsActive(const PaletteEntry* palette, uint32_t step, float position);

// Appends to *list (count *count, capacity *capacity; grown by 16 keys with the malloc family, owned by
// the caller) the key of every combo that holds key as a step, directly or through other combos, each
// once. A failed growth stops the search with what was found so far.
void PaletteCollectParentCombos(EffectKey key, EffectKey** list, uint32_t* count, uint32_t* capacity);
