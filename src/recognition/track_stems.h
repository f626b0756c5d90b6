// The four stems of a track ("Vocals", "Bass", "Other", "Drums") and the sorting of its layers into
// them: default stem names and colours, a layer's stem class from its instrument type or, for named
// layers, from words in its name. Used after a fep, a MIDI import and when an old project file is read.
// Relies on document/tracks/track_table.h, recognition/instrument_types.h and
// recognition/instrument_definitions.h (the drum and percussion words). Main thread (or the fepping
// task at the end of a fep).
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"

struct DLLayer;

// Stem classes of DLLayer::stem, in stem order.
constexpr uint16_t kStemVocals = 0;
constexpr uint16_t kStemBass = 1;
constexpr uint16_t kStemOther = 2;
constexpr uint16_t kStemDrums = 3;

// The name of a stem class ("Vocals", "Bass", "Other", "Drums"); an empty string for any other class.
const char16_t* StemName(uint32_t stemClass);
// Its default colour: that of type 1, 7, 4 and 32 respectively; black for any other class.
RGBColor StemDefaultColour(uint32_t stemClass);

// Gives the track (-1 = current) its four stems with the default names and colours (stem count 4);
// nothing for a bad track or when its tables cannot be made.
void DLResetStems(int32_t track);

// Sets the layer's stem class. Built-in ids (below 128): ids above 33 -> other; 7, 8, 15 and 26 -> bass;
// 31, 32 and 33 -> drums; 1 and 2 -> vocals; every other id -> other. Named layers (128 and above), by
// case-insensitive words of the layer's own name in this order: "voice" or "vocal" -> vocals; "bass" or
// "tuba" -> bass; a drum or percussion word -> drums; else other. Null is allowed.
void LayerAssignStem(DLLayer* layer);
