// Where an effect value sits on its slider and which colour a track-level effect shows: the display
// position (0..1) of an entry's value for the editing view's effect lanes, and the mean colour of the
// layers a track-level entry acts on. Relies on sounds/palette_entry.h and the current track's layers
// (recognition/layer_display.h). Main thread; readers of an open document's entries hold the edit lock
// or draw inside the frame.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"
#include "render/effects/effect_entry.h"

struct PaletteEntry;

// The display position of value slot index of entry, clamped to [0, 1]: value / full scale for a
// zero-based slider, value x 0.5 / full scale + 0.5 for a centred one (the palette entry's slider
// decides). The value is values[index], or the slot's constant when values is null.
// Interim: percussion and useDefault change nothing, and without a palette slider the position is 0.
float EffectValuePosition(const EffectEntry* entry, const PaletteEntry* palette, uint32_t index, bool percussion,
                          const float* values, bool useDefault);

// The mean colour of the listed layers of the current track; kEffectDefaultColour for an empty list.
// Interim: every listed layer counts, shown or not.
RGBColor EffectLayersColour(const uint16_t* layerIds, uint16_t count);

// The colour of a track-level effect over every layer.
constexpr RGBColor kEffectDefaultColour = {138 * 257, 194 * 257, 242 * 257};
