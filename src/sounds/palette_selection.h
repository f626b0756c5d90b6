// The Sound Palette's selection records the editing view reads to show and edit effect boxes: the item
// under the pointer (PaletteHover), the picked item (PalettePick) and the whole-track mode. Owns the
// two records. Main thread.
#pragma once

#include <cstdint>

// One palette selection: which item (key), which of its combo steps, which value slot.
struct PaletteSelection {
    uint64_t key;             // the item's palette key; type bits kPaletteKeyNone (65533) = no item
    uint64_t stepKey;         // a combo step's key; type bits 65533 = the item itself
    uint32_t valueIndex;      // the value slot shown and edited
    float stretchReference;   // a combo step's stretch reference: -1 none, 0 stretch off, > 0 seconds
};

// The item under the palette's pointer and the picked item; both hold no item at start.
// Interim: the palette panel does not set them yet; only tests do.
extern PaletteSelection PaletteHover;
extern PaletteSelection PalettePick;
// Whether an effect applies to the whole track when nothing is selected; off at start.
// Interim: the palette panel does not set it yet.
extern bool PaletteWholeTrackMode;

// True when the selection holds an item (its key's type bits are not 65533).
bool PaletteSelectionHoldsItem(const PaletteSelection& selection);
