// Instrument types: the definitions (name, colour, flags) behind layer ids 0..1023. Ids 0..127 are the
// built-in types; user types take ids 128..1023 by name as they are first registered.
// Main thread.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

// Lowest id of a user-defined instrument type, and the number of ids.
constexpr uint16_t kFirstUserInstrumentType = 128;
constexpr uint16_t kInstrumentTypeCount = 1024;
// The id returned when no id is free.
constexpr uint16_t kNoInstrumentType = 65535;

// The instrument type id for a name: the id already defined with that name, else a free user id
// (128..1023) that is then defined with the name and colour. Returns kNoInstrumentType when no id is
// free or the name is null or empty. height, playbackVisuals, track, reusableId and extraFlags are the
// definition's display values, the document whose notes may hold ids, an id that may be reused and
// flags OR-ed into the definition.
// Interim: a table of user names only; colours, flags, the built-in types, the per-track reuse rules
// and the "Instruments.dat" file are not kept yet.
uint16_t DLRegisterInstrumentType(const char16_t* name, RGBColor colour, int32_t height, int32_t playbackVisuals,
                                  int32_t track, uint16_t reusableId, uint32_t extraFlags);

// The name defined for an id, or null when the id has no definition.
// Interim: only user ids registered in this run have a name.
const char16_t* InstrumentTypeName(uint16_t id);

// A random colour: each 8-bit component round(rand() / 2^31 x 255), drawn again until the three add up to
// at least 256, so a new layer is never close to black.
RGBColor RandomLayerColour();
