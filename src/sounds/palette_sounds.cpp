// Sound Palette sounds applied to notes (see palette_sounds.h).
#include "sounds/palette_sounds.h"

uint32_t DLNoteApplyPaletteEffect(uint32_t paletteKey, uint32_t noteIndex, int32_t track) {
    (void)paletteKey;
    (void)noteIndex;
    (void)track;
    // Interim: no palette sounds exist yet.
    return 0;
}
