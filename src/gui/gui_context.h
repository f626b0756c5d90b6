// The per-context records of the interface's GL contexts: index 0, 1 and 2 the menu windows, 3 the main
// view; each keeps the fonts made in its context and the backing scale they were made for. Main thread.
#pragma once

#include <cstdint>

#include "gui/gui_fonts.h"

// Interim: the menu window and the texture names of each context are not kept yet, but for the particle
// sprite's slot, which no skin loads yet.
struct GuiContext {
    GuiFontSet fonts;
    float backingScale;
    uint32_t starburstSmall;  // the texture of "Starburst_Small.png"; 0 none
};

// The record of a context index, or none for indexes above 3.
GuiContext* GuiContextRecord(int32_t index);

// Makes the record of a context index the drawing set: its eight fonts become the drawing set's fonts.
// An index without a record changes nothing. The frame calls it with the window it draws, and with 3
// afterwards.
// Interim: the texture names are not copied; every context draws with the main view's textures.
void SelectGuiContext(int32_t index);

// Deletes the eight fonts of a context's record and clears their fields.
void FreeContextFonts(GuiContext* context);
