// The colour of a level meter's bar for the level it shows: green for normal levels, amber as the level
// nears full scale, red at and above it, with short linear blends between the three. The Record
// control's output meter uses the normal variant, the Inputs panel's input meters the compact one.
// A pure function; any thread.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

// The colour of a bar at level (a linear fraction of full scale, 1 and above is full); compact non-zero
// picks the compact variant, whose thresholds sit lower. A level of exactly 0 gives black.
RGBColor LevelMeterColour(uint32_t compact, float level);
