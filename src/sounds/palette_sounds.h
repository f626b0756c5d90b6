// Sound Palette sounds applied to notes: the palette sound of a layer given to a note made on it.
// Relies on document/track_table.h. Callers hold the edit lock.
#pragma once

#include <cstdint>

// Applies the palette sound named by paletteKey (the layer's) to note noteIndex of the track
// (-1 = current). Returns 1 when a sound was applied.
// Interim: palette sounds are not built yet; nothing is applied and 0 is returned.
uint32_t DLNoteApplyPaletteEffect(uint32_t paletteKey, uint32_t noteIndex, int32_t track);
