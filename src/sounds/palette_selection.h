// The Sound Palette's selection records the editing view reads to show and edit effect boxes: the row
// under the pointer whose effect the selection carries (PaletteHover), the armed row whose effect the
// editor's effect tools edit (PaletteArmed) and the whole-track mode. Owns the three records; the
// palette panels' clicks and hovers set them (editor/effects/palette_apply.h). Main thread.
#pragma once

#include <cstdint>

// One palette selection: which item (key), which of its combo steps, which value slot.
struct PaletteSelection {
    uint64_t key;             // the item's palette key (a combo's for a step); type bits 65533 = no item
    uint64_t stepKey;         // a combo step's key; type bits 65533 = the item itself
    uint32_t valueIndex;      // the slider (value slot) shown and edited
    float stretchReference;   // a combo step's stretch reference: -1 none, 0 stretch off, > 0 seconds
};

// The hovered and the armed item; both hold no item at start.
extern PaletteSelection PaletteHover;
extern PaletteSelection PaletteArmed;
// Whether an effect applies to the whole track when nothing is selected; off at start.
// No command switches it, so it stays off; the palette and the editor read it.
extern bool PaletteWholeTrackMode;

// True when the selection holds an item (its key's type bits are not 65533).
bool PaletteSelectionHoldsItem(const PaletteSelection& selection);
