// The scale markers of the time ruler: one laid-out marker per bar line where a scale segment starts, and
// the marker whose key and scale menu is open. The ruler's layout fills the list and its clicks select a
// marker; the key and scale menu reads the selected marker's bar and deselects it after "Clear".
// Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rectangles.h"

// One laid-out scale marker.
struct ScaleMarker {
    uint32_t barPosition;  // the bar line the marker stands at
    Rect32 rect;           // its rectangle in main-view points
};

// Interim: the ruler does not lay out scale markers yet; the list is filled only by its callers' fixtures.
extern std::vector<ScaleMarker> ScaleMarkers;
// Index into ScaleMarkers of the marker whose menu is open; -1 none.
extern int32_t SelectedScaleMarker;

// The bar line of the selected marker; false when SelectedScaleMarker names no marker.
bool SelectedScaleMarkerBar(int32_t* bar);
