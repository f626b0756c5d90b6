// Instrument definitions: what a new layer of each id 0..1023 starts with (InstrumentDefinitionTable:
// name, colour, row height, playback-visuals switch, class flags, the recording sounds and effects and
// the recording input device), the class flags found from a name's drum and percussion words, and
// registering a layer name as a definition. Ids 0..127 mirror the built-in types; 128..1023 are named
// by the user or an import. The table itself is document/tracks/instrument_definition_table.h's; it is
// kept in "Instruments.dat" (recognition/instrument_list_file.h). Relies on recognition/instrument_types.h, platform/collation.h and render/effects/ for the lists.
// Main thread.
#pragma once

#include <cstdint>

#include "document/tracks/instrument_definition_table.h"
#include "platform/rgb_color.h"

// Lowest id of a user-defined instrument type (the number of ids is kInstrumentTypeCount).
constexpr uint16_t kFirstUserInstrumentType = 128;
// The id returned when no id is free.
constexpr uint16_t kNoInstrumentType = 65535;
// Row height of a layer when nothing else gives one.
constexpr int32_t kDefaultLayerHeight = 6;

// Class flags of a definition's (and a layer's) flags word.
constexpr uint32_t kClassDrum = 0x10000;        // drum and percussion layers
constexpr uint32_t kClassPercussion = 0x30000;  // percussion layers (the drum bit included)

// Row height by id: 10 for 19, 13 for 20, 6 for every other id.
int32_t DefaultLayerHeight(uint16_t id);

// Whether the name holds a drum word ("drum", "kick", "snare", "darbuka", "timpani", "tabla", "bongo",
// "conga", "tom"), respectively a percussion word ("perc", "ride", "rattle", "clap", "clave",
// "tambourin", "cymbal", "hat", "bell", "claves", "steel", "block", "triangle"), as a substring
// anywhere, ignoring case: "hat" is found in "What" and "tom" in "Custom". False for null.
bool NameHasDrumWord(const char16_t* name);
bool NameHasPercussionWord(const char16_t* name);

// The class flags of an id: 0 for ids above 1023 and free ids; kClassPercussion for 33 or a name with
// a percussion word; else kClassDrum for 31, 32 or a name with a drum word; else 0.
uint32_t InstrumentTypeClassFlags(uint16_t typeId);

// The definition name of an id, or null when the id is free or above 1023.
const char16_t* InstrumentDefinitionName(uint16_t id);

// Clears a definition: frees its name and both recording lists and zeroes every field.
void InstrumentDefinitionClear(uint16_t id);

// Fills a free built-in definition (id below 128 with a defined type) from its type: the type's name
// and colour, playback visuals 0, DefaultLayerHeight, InstrumentTypeClassFlags, empty lists, no device.
// Any other free id is cleared. A definition with a name is left alone.
void InstrumentDefinitionFillBuiltIn(uint16_t id);

// Fills every free built-in definition from its type (for use before the list file has been read).
void EnsureInstrumentDefinitions();

// The instrument type id for a layer name: an id already defined with that exact name (case-sensitive)
// when the document does not use it yet, else a free id from 128 that is then defined and written to
// "Instruments.dat". colour: the layer's colour; a defined name whose colour differs is matched first
// against later twins of the same name and colour (taking one the track's layers do not use). height:
// 0 takes DefaultLayerHeight. playbackVisuals: the definition's switch. track: the document (-1 none)
// whose layers and notes may already use an id. reusableId: an id that may be taken even when notes of
// the track use it (kNoInstrumentType none). extraFlags: OR-ed into the flags of the id returned.
// Returns kNoInstrumentType when no id is free or the name is null or empty. Main thread.
uint16_t DLRegisterInstrumentType(const char16_t* name, RGBColor colour, int32_t height, int32_t playbackVisuals,
                                  int32_t track, uint16_t reusableId, uint32_t extraFlags);
