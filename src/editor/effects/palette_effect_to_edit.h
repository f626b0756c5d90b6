// Which effect of a note's or a group's list the editing view opens for editing on a double click: the
// one the Sound Palette has picked when the list holds it, else the first, which the palette then
// picks. Relies on sounds/palette_selection.h and the palette's disarming (editor/effects/palette_notices.h).
// Main thread.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// The index of the entry of list (count entries) whose key is the picked one (PaletteArmed), else 0;
// that entry's key becomes the picked one (its step and value slot reset when the key changes) and the
// Sounds panel is marked for rebuilding. -1, with the palette disarmed, for an empty list.
int32_t FindEffectToEdit(const EffectEntry* list, uint16_t count);
