// Notices to the Sound Palette (see palette_notices.h). Main thread.
#include "sounds/palette_notices.h"

void PaletteRemapTrackEffects(int32_t /*track*/) {}

void DLCancelPaletteDrag(int32_t /*flag*/) {}

void DLBuildSoundPalette(int32_t /*flag*/) {}
