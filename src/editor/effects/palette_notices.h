// Notices to the Sound Palette from document loading: the palette disarmed (built beside the arming in
// editor/effects/palette_apply.cpp); the palette rebuild after a built-in category Fep was loaded is
// sounds/sound_library.h's, and redirecting a read track's combo keys is storage/palette_block.h's.
// Main thread.
#pragma once

#include <cstdint>

#include "sounds/sound_library.h"  // DLBuildSoundPalette, the rebuild after a category Fep is listed

// Disarms the palette: with clearHover (not 0) the hover (PaletteHover) is cleared too; the editor's
// temporal effect edit ends; when something was armed its rows lose their highlight and PaletteArmed
// holds no item. Returns whether something was armed. Main thread, without the side-panel mutex.
bool DLCancelPaletteDrag(int32_t clearHover);
