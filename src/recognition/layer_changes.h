// Changing a track's layer table: adding the layer of an instrument type. Relies on
// document/track_table.h (the layer table) and recognition/instrument_types.h (type names).
// Main thread.
#pragma once

#include <cstdint>

// Adds to the track a layer for instrument type id (65535 means 0) unless it already has one.
// Returns 0 only when a new layer is needed and the track already has 512 layers (or its tables
// cannot be made), else 1; ids above 1023 and invalid tracks add nothing. storeUndo asks for an undo
// step first; copyFromTrack names a track whose layer of that id lends its display values;
// unmuteExisting clears the mute of an existing layer.
// Interim: the new layer is appended with the id, no flags and the type's name; undo, display values,
// solo state, the new-layer mark and the panel rebuild come with the layer operations.
int32_t DLAddLayer(uint16_t id, bool storeUndo, int32_t track, int32_t copyFromTrack, bool unmuteExisting);
