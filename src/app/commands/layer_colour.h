// Setting a layer's display colour (the colour panel's answer). Main thread; takes the edit lock around
// the change.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

// Sets the colour of the current track's layer layerId, storing an undo step first when storeUndo is
// set, then refreshes the groups, the note images, the panels and the track's render. Nothing when the
// current track has no such layer.
void DLSetLayerColour(uint16_t layerId, RGBColor colour, bool storeUndo);
