// Notices to the Sound Palette from document loading: effect keys renamed after a palette block was
// read, a palette drag ended, the palette rebuilt after a built-in category Fep was loaded.
// Main thread.
#pragma once

#include <cstdint>

// Renames the effect keys that the track's effect lists, note bodies and groups use after a palette
// block with changed keys was read.
// Interim: palette blocks never change keys yet, so there is nothing to rename.
void PaletteRemapTrackEffects(int32_t track);

// Ends a Sound Palette drag or hover. flag is reserved (1).
// Interim: the palette view is not built yet.
void DLCancelPaletteDrag(int32_t flag);

// Rebuilds the Sound Palette from the loaded built-in category Feps. flag is reserved.
// Interim: the palette is not built yet.
void DLBuildSoundPalette(int32_t flag);
