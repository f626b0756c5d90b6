// The instrument table as the layer commands (app/commands/layer_commands.h, editor/layer_naming.h) and the
// input layers use it: reading an entry, filling a free one for a new name, keeping a layer's setup as its
// instrument's defaults, resetting an entry with its layer and starting a layer from an entry. The table, its
// file and the effect-list merge belong to recognition/ and render/; these are the steps over them. Main thread.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct DLLayer;

// Instrument ids: the built-in types below 128, the user's from 128, 1024 in all.
constexpr uint16_t kFirstUserLayerId = 128;
constexpr uint16_t kLayerIdCount = 1024;
// Row height of a new layer.
constexpr int32_t kNewLayerSize = 6;

// What the commands read of an entry of the instrument table.
struct InstrumentEntryValues {
    const char16_t* name;  // null: the entry is free
    RGBColor colour;
    int32_t size;          // row height 1..100
    int32_t option;        // bit 0 switches the layer's playback visuals
    uint32_t flags;        // class bits 16-17
};

// The entry of id 0..1023 (false past the table).
bool InstrumentEntryRead(uint16_t id, InstrumentEntryValues* values);
// Fills the free entry id for a name: a copy of it, a random colour, size 6, option 0, the class bits
// the name gives, empty lists. False when the entry is taken or the copy fails.
bool InstrumentEntryDefine(uint16_t id, const char16_t* name);
// Copies the layer's name, colour, size, option and setting word into entry id, merges its recording
// sounds and effects in (copies of their own) and saves the instrument list.
void InstrumentEntryUpdateFromLayer(uint16_t id, const DLLayer* layer);
// Resets entry id and the layer: size 6, option 0, class bits from the id, effect lists freed; saves
// the instrument list.
void InstrumentEntryResetWithLayer(uint16_t id, DLLayer* layer);
// Gives the layer entry id's setting word and copies of its recording sounds and effects, as a
// duplicate starts.
void LayerStartFromInstrument(uint16_t id, DLLayer* layer);

// Copies the current track's layer setting word into the built-in type's entry (ids below
// kFirstUserLayerId with an entry; nothing when the current track has no layer of the id).
void InstrumentDefSyncFromLayer(uint16_t id);
