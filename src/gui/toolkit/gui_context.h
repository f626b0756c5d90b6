// The per-context records of the interface's drawing contexts: index 0, 1 and 2 the menu windows, 3 the
// main view. One GL context is shared by every window; a record keeps what the Parts make per window: the
// menu window (its controller and its SDL window), the fonts made while it was current, the backing scale
// they were made for and the window's copy of the menu texture set. Main thread.
#pragma once

#include <cstdint>

#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/skin_image_names.h"

class QDMenuWindowController;
struct SDL_Window;

struct GuiContext {
    QDMenuWindowController* window;  // the menu window; none for the main view's record
    GuiFontSet fonts;
    float backingScale;
    uint32_t textures[kMenuTextureCount];  // the menu texture set, slots 21 to 95
    SDL_Window* sdlWindow;                 // the menu window's SDL window; none for the main view's record
};

// The record of a context index, or none for indexes outside 0..3.
GuiContext* GuiContextRecord(int32_t index);

// Makes the record of a context index the drawing set: its eight fonts become the drawing set's fonts and
// its 75 texture names the drawing set's menu textures. An index without a record changes nothing. The
// frame calls it with the window it draws, and with 3 afterwards.
void SelectGuiContext(int32_t index);

// Deletes the eight fonts of a context's record and clears their fields.
void FreeContextFonts(GuiContext* context);
