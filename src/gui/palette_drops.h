// Dropping Sound Palette items: inside the palette panels a drop reorders entries, moves a combo to
// another panel, reorders or replaces a combo's steps, adds an entry to a combo, or builds a new combo
// or preset from the dropped entry; dropped on the editing view a sound becomes a new note that plays
// it. The panel toolkit runs the drag and reports the drop; this file decides what it means. Relies on
// document/effects/palette_table.h, document/effects/palette_steps.h, editor/effects/palette_combos.h,
// the selection's effect lists (document/, render/effects/) and the sound notes (sounds/sound_notes.h).
// Main thread.
#pragma once

#include <cstdint>

#include "document/effects/palette_entry.h"

// Drop modes: onto the target, before it, after it.
constexpr uint32_t kPaletteDropOnto = 1;
constexpr uint32_t kPaletteDropBefore = 2;
constexpr uint32_t kPaletteDropAfter = 3;

// What the panel toolkit reports of a drop inside the palette panels.
struct PaletteDropReport {
    EffectKey draggedKey;       // the dragged item's key (a step's own key for a step)
    EffectKey draggedComboKey;  // the combo of a dragged step; type bits 65533 for an entry
    uint32_t sourcePanel;       // 2..10
    uint32_t targetPanel;       // 2..10; 0 none
    bool hasTarget;             // false: dropped into empty space
    EffectKey targetKey;        // the target item's key (a step's own key for a step)
    EffectKey targetComboKey;   // the combo of a target step; type bits 65533 otherwise
    uint32_t mode;              // kPaletteDrop*
    bool sameList;              // the drop stays within the list the item came from
    bool combine;               // the drag is in its combine state
};

// Carries out a drop inside the palette panels (see the file comment); every drop ends with the panels
// rebuilt. Returns whether the table changed.
bool PaletteDrop(const PaletteDropReport& drop);

// Adds the dragged item's entry as a step of the combo at position (-1 appends), with the setting the
// selection has (the matching range effect, the first selected group, or the first selected note that
// has effects; envelopes copied when the value counts match), else its click amounts. False when the
// step is refused.
bool PaletteComboAddEntry(EffectKey comboKey, EffectKey draggedKey, int32_t position);

// A palette item dropped on the editing view at (x, y) (points): a sound (or a combo with a sound)
// becomes a selected sound note under the pointer on the layer that matches the sound, starting 0.05 s
// before the pointer's time, and a note drag starts at once. Returns whether a note was made.
bool PaletteDropOnEditor(EffectKey key, int32_t x, int32_t y);
