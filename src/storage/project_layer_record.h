// The layer record of project files: one DLLayer with its levels, flags, colour, name, stored id,
// instrument parameters, stem, two effect lists and setting word. The writer writes the newest layout;
// the reader accepts versions 40 to 121. Relies on document/effects/effect_list_record.h for the effect lists,
// storage/level_field.h for levels and recognition/ for the layer record and its default stem. The file
// belongs to the calling thread; the layer is the caller's (under the edit lock when it is a track's).
#pragma once

#include <cstdint>
#include <cstdio>

struct DLLayer;

// Writes the layer in the newest layout. Returns 1, or 0 when a field could not be written.
int WriteProjectLayer(FILE* file, const DLLayer* layer);

// Reads a layer record of the given version into layer, whose effect lists must be empty. The record's
// own id becomes 65535 and the stored id (65535 below version 75) goes to *storedId (may be null); the
// caller decides the final id. Levels are held to -30 .. +30 dB (a gain byte of versions up to 71 is
// converted, 0 giving -30 dB). Below version 70 the colour, name and parameters keep the slot's values;
// below 97 the stem comes from LayerAssignStem. Returns 1, or 0 when an effect list is refused (the
// layer's lists are then empty again).
int ReadProjectLayer(FILE* file, DLLayer* layer, int32_t version, uint16_t* storedId);
