// Applying one Sound Palette entry to a single note: what a FepScript's note defaults and live input
// ask of the palette for one note rather than for the selection. Relies on the palette table
// (document/effects/palette_entry.h) and the effect edits (render/effects/effect_value_edits.h). Main thread,
// under the caller's edit lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// Sets the palette entry of key on note noteIndex of track (-1: the current one) with the entry's
// current slider settings as parameter values and its sliders' value curves as the entry's envelopes
// (relative curves stretched over the note), re-times the note when the effect (or a step of a combo or
// preset, which act through the entry when the note renders) moves time, and marks the note for
// re-rendering. False for an invalid track or note, or a note without a body. reserved: 0.
bool DLNoteApplyPaletteEffect(EffectKey key, uint32_t noteIndex, int32_t track, int32_t reserved);
