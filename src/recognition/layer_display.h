// Display attributes of a track's layers by id: name, colour, row height, playback visuals, each
// falling back to the id's instrument definition when the track has no such layer; the colour of a
// note's layer, the mean colour of the selected and of the visible layers and a definition's colour by
// layer index.
// Relies on document/tracks/layer_operations.h and recognition/instrument_definitions.h.
// Main thread, or any thread that only reads while no layer changes.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct DLNoteData;

// The name of the track's (-1 = current) layer with the id; else the id's definition name (65535
// meaning 0); else "". Never null; good until the layer or definition changes.
const char16_t* DLLayerNameById(uint16_t id, int32_t track);

// The name of the first layer whose id equals that of the layer at index; else that id's definition
// name; "" for an index out of range.
const char16_t* DLLayerNameByIndex(uint32_t index, int32_t track);

// The current track's layer colour; else the definition's; else black.
RGBColor DLLayerColourById(uint16_t id);

// DLLayerColourById of the body's entry-0 layer; (192, 192, 192) without a body.
RGBColor NoteBodyLayerColour(const DLNoteData* body);

// The current track's layer height; else the definition's; else 6.
int32_t DLLayerHeightById(uint16_t id);

// The current track's layer playback-visuals switch; else the definition's; else 0.
int32_t DLLayerPlaybackVisualsById(uint16_t id);

// The mean of the 8-bit channels (integer division) of the selected layers' colours; with
// accompanimentOnly only of those whose id passes IsAccompanimentType. White when none counts.
RGBColor DLSelectedLayersColour(int32_t track, bool accompanimentOnly);

// The mean of the 8-bit channels (integer division) of the colours of the current track's layers that
// are not hidden; white when none counts.
RGBColor DLLayersAverageColour();

// The colour of the definition of the layer at index; black when there is none.
RGBColor DLLayerDefinitionColour(uint32_t index, int32_t track);
