// The current drawing context's index (see gui_context_index.h). Main thread.
#include "gui/toolkit/gui_context_index.h"

#include <SDL.h>

#include "gui/toolkit/gui_context.h"
#include "gui/menu_window.h"

int32_t CurrentGuiContextIndex() {
    SDL_Window* current = SDL_GL_GetCurrentWindow();
    if (current == nullptr) return 3;
    for (int32_t index = 0; index < 3; ++index) {
        QDMenuWindowController* controller = GuiContextRecord(index)->window;
        if (controller != nullptr && controller->menuWindow()->window == current) return index;
    }
    return 3;
}
