// Where an effect value sits on its slider and which colour a track-level effect shows: the display
// position (0..1) of an entry's value for the editing view's effect boxes and lanes, and the mean colour
// of the layers a track-level entry acts on. Relies on document/effects/palette_entry.h, the effect engine's
// neutrality test and the current track's layers. Main thread; readers of an open document's entries
// hold the edit lock or draw inside the frame.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"
#include "document/effects/effect_entry.h"

struct PaletteEntry;

// The display position of value slot index of entry, clamped to [0, 1]: value / full scale for a
// zero-based slider, value x 0.5 / full scale + 0.5 for a centred one (the palette entry's slider
// decides, else the effect type's defaults). The value is values[index], or the slot's constant when
// values is null. With useDefault the type's neutral position is given when the entry changes nothing.
// percussion: the owner is a percussion note (no slider reads differently for it today).
float EffectValuePosition(const EffectEntry* entry, const PaletteEntry* palette, uint32_t index, bool percussion,
                          const float* values, bool useDefault);

// The mean colour of the listed layers of the current track that are shown and selected; black when
// none qualifies; kEffectDefaultColour for an empty list.
RGBColor EffectLayersColour(const uint16_t* layerIds, uint16_t count);

// The colour of a track-level effect over every layer.
constexpr RGBColor kEffectDefaultColour = {138 * 257, 194 * 257, 242 * 257};
