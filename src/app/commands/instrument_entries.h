// The instrument table as the layer commands use it: reading an entry, filling a free one for a new
// name, keeping a layer's setup as its instrument's defaults, resetting an entry with its layer and
// starting a layer from an entry. The table, its file and the effect-list merge belong to
// recognition/ and render/; these are the steps of the commands over them. Main thread.
#pragma once

#include <cstdint>

#include "app/commands/layer_commands.h"

struct DLLayer;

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
