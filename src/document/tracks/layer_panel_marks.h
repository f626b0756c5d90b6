// The marks the panels keep on the current document's layers: the picked marks of the FepList panel
// (a flag bit of each layer record, document/tracks/layer_record.h) and the list of the layers used most
// recently, which the Layers panel offers first. Plain document state: the layer commands
// (app/commands/layer_commands.h) fill the recent list, the panels read and set the picked marks.
// Main thread.
#pragma once

#include <cstdint>

// The layers used most recently, newest first.
constexpr uint32_t kRecentLayerSlots = 5;
struct RecentLayerList {
    uint16_t count;
    uint16_t ids[kRecentLayerSlots];
};
extern RecentLayerList RecentLayers;

// Picked marks of the FepList panel. Toggling and clearing one track's marks ask the main window to
// be drawn again.
void LayerTogglePicked(int32_t track, uint32_t k, bool allowClear);
void LayersClearPicked(int32_t track);
void AllLayersClearPicked();
bool LayerIsPicked(int32_t track, uint32_t k);
bool LayersAnyPicked(int32_t track);
// When layer k is picked, the indexes of every picked layer of the track; else {k}. Returns the count.
uint32_t LayerPickedList(int32_t track, uint16_t* out, uint32_t k);
