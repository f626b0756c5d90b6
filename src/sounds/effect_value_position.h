// Which colour a track-level effect shows in the editing view: the mean colour of the layers a
// track-level entry acts on. Relies on the current track's layers (recognition/layer_display.h).
// Main thread; readers of an open document's entries hold the edit lock or draw inside the frame.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

// The mean colour of the listed layers of the current track; kEffectDefaultColour for an empty list.
// Interim: every listed layer counts, shown or not, and the value position of entries is not here yet.
RGBColor EffectLayersColour(const uint16_t* layerIds, uint16_t count);

// The colour of a track-level effect over every layer.
constexpr RGBColor kEffectDefaultColour = {138 * 257, 194 * 257, 242 * 257};
