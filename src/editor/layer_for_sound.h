// The layer a Sound Palette sound goes into when no layer is selected: chosen by the sound's category
// and name, adding a layer of a built-in instrument type to the current track when the rules say so.
// Relies on recognition/layer_changes.h (DLAddLayer), recognition/instrument_definitions.h (the type
// names and the drum and percussion words) and platform/collation.h. Main thread.
#pragma once

#include <cstdint>

// The id of the layer for a sound of the category ("#Kicks#", "#Classic Drum Kit#" ...) and name; every
// match ignores case. 65535 without a current track or with an empty name; the selected layer's id when
// a layer is selected; with loops the Loops type (44, added). Otherwise the category's rule adds a type,
// or the name is searched: a layer named as the sound, a layer whose name occurs in the sound's name (as
// a whole word when the rule asks) or contains it, an instrument type found the same way (added), and
// at last the drum (32), percussion (33) or other (38) type by the name's words.
uint16_t LayerForSoundCategory(const char16_t* category, const char16_t* name, bool loops);
