// A click on a sound group's row of the Sounds or Loops panel while MIDI learn runs: the group's sounds
// go onto the chosen learn key and the keys above it. Relies on the MIDI learn state, the palette
// table and its row handlers (editor/effects/palette_apply.h). Main thread.
#pragma once

#include <cstdint>

// A click on a sound group's row (a category Fep, itemId its Fep id) of the Sounds or Loops panel (its
// secondary click opens the category Fep's menu, which the view does itself, gui/palette_row_events.h).
// A primary click without modifiers while a MIDI-learn key is chosen places the group's shown sounds on
// that key and the keys above it, one each up to key 127 (a sound already on its key is taken off it);
// the learn key is kept. Always 1.
int32_t SoundsPanelHeaderClick(int32_t x, int32_t y, bool clicked, uint32_t modifiers, uint32_t panelId,
                               uint64_t itemId);
