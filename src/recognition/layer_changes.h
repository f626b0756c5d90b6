// Changing a track's layer table: adding the layer of an instrument definition, giving a track its
// default layer and removing a layer. Relies on document/tracks/track_table.h (the layer table),
// recognition/instrument_definitions.h (what a new layer starts with), the track command services (undo
// steps) and document/effects/effect_list_copies.h (the recording lists).
// Main thread.
#pragma once

#include <cstdint>

// The most layers of one track (a further DLAddLayer is refused).
constexpr uint32_t kLayerLimit = 512;

// Adds to the track (-1 = current) a layer for definition id (65535 means 0) unless it has one.
// A new layer starts from the definition: id, flags, colour, height, playback visuals, name, input
// device and copies of both recording lists, level 0; when copyFromTrack has a layer of the id, its
// colour, height and playback visuals are taken instead. It starts solo when another layer of the track
// is solo (so it is heard), gets the new-layer mark, and the side panels are rebuilt. storeUndo stores
// an undo step of the current track first (it is asked for the current track only) and marks the track
// changed afterwards. When the layer exists and unmuteExisting
// is set, its mute flag is cleared and, while another layer is solo, it becomes solo too.
// Returns 0 only when a new layer is needed and the track already has 512 layers (nothing changes),
// else 1; ids above 1023, ids without a definition and bad tracks add nothing.
int32_t DLAddLayer(uint16_t id, bool storeUndo, int32_t track, int32_t copyFromTrack, bool unmuteExisting);

// Adds the layer of type 3 to the track (-1 = current; an undo step first unless noUndo) and selects it;
// returns 3.
int32_t LayerApplyDefaults(int32_t track, bool noUndo);

// Removes the layer with the id (65535 means 0) from the track (-1 = current): storeUndo stores an
// undo step of the current track first (it is asked for the current track only) and marks the track
// changed afterwards; its effect lists are freed, later layers move
// down one place and the side panels are rebuilt. Returns whether the layer existed.
bool DLRemoveLayer(uint16_t id, bool storeUndo, int32_t track);

// The layer id a layer name stands for on the track (-1 = current): the id of the track's layer of exactly
// that name when it has one, else the instrument type of that name (registered with a random colour when
// new; kNoInstrumentType when no id is free). Notes given one name one after another therefore share one
// layer. 0 for a null name or a bad track. Main thread.
uint16_t DLLayerIdForName(const char16_t* name, int32_t track);
