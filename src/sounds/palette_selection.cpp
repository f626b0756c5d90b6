// The Sound Palette's selection records (see palette_selection.h). Main thread.
#include "sounds/palette_selection.h"

#include "document/effects/palette_entry.h"

PaletteSelection PaletteHover = {kPaletteKeyNone, kPaletteKeyNone, 0, -1.0f};
PaletteSelection PaletteArmed = {kPaletteKeyNone, kPaletteKeyNone, 0, -1.0f};
bool PaletteWholeTrackMode = false;

bool PaletteSelectionHoldsItem(const PaletteSelection& selection) {
    return (selection.key & 0xFFFF) != kPaletteKeyNone;
}
