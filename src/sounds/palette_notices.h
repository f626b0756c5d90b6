// Notices to the Sound Palette from document loading: combo keys redirected after a palette block was
// read, the palette disarmed; the palette rebuild after a built-in category Fep was loaded is
// sounds/sound_library.h's. Relies on storage/palette_block.h for the remap list and
// document/track_table.h. Main thread.
#pragma once

#include <cstdint>

#include "sounds/sound_library.h"  // DLBuildSoundPalette, the rebuild after a category Fep is listed

// Redirects the combo keys of a track just read from a project file through the remap list of that
// file's palette block (storage/palette_block.h): every type-240 key of the track's time-range list, its
// notes' and its note groups' effect lists whose id is an old id of the list gets the first pair's new
// id, whether or not an entry still carries the old id (else the effect would name nothing). Nothing
// for a negative or bad index or an empty list. Main thread, from the project reader.
void DLRemapTrackCombos(int32_t track);

// Disarms the palette: with clearHover (not 0) the hover (PaletteHover) is cleared too; the editor's
// temporal effect edit ends; when something was armed its rows lose their highlight and PaletteArmed
// holds no item. Returns whether something was armed. Main thread, without the side-panel mutex.
bool DLCancelPaletteDrag(int32_t clearHover);

