// The current drawing context's index (see gui_context_index.h). Main thread.
#include "gui/toolkit/gui_context_index.h"

#include <SDL.h>

#include "gui/toolkit/gui_context.h"

// Finds which menu window has the current GL context by comparing SDL window pointers, skipping
// records with a null window; no match counts as the main view.
int32_t CurrentGuiContextIndex() {
    SDL_Window* current = SDL_GL_GetCurrentWindow();
    if (current == nullptr) return 3;
    for (int32_t index = 0; index < 3; ++index) {
        const GuiContext* record = GuiContextRecord(index);
        if (record->window != nullptr && record->sdlWindow == current) return index;
    }
    return 3;
}
