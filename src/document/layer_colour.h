// Setting a layer's display colour. Main thread; takes the edit lock around the change.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

// Sets the colour of the current track's layer layerId, storing an undo step first when storeUndo is
// set, and refreshes. Nothing when the current track has no such layer.
// Interim: no undo step is stored and nothing is asked to refresh; only the colour changes.
void DLSetLayerColour(uint16_t layerId, RGBColor colour, bool storeUndo);
