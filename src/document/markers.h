// Markers of a track: named positions measured in bars, so that they stay on the music when bar lines
// move. The track holds the count and an owned array sorted by position (document/track_table.h), grown
// one record at a time and freed with the track. Changed under DocumentsMutex.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

// Units of a marker name, terminator included.
constexpr uint32_t kMarkerNameUnits = 64;

// One marker of a track.
// Interim: the record only; adding, removing, renaming and going to markers come with the marker
// commands.
struct Marker {
    char16_t name[kMarkerNameUnits];
    RGBColor colour;
    float position;  // fractional bar number: bar index plus the share of that bar's length
};
