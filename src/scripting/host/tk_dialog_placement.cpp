// Placing a Tk dialog over the main window (see tk_dialog_placement.h). The window is measured while
// withdrawn and moved before it is shown. Main thread only.
#include "scripting/host/tk_dialog_placement.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/main_window_slots.h"
#include "platform/window_handle.h"
#include "scripting/host/tk_interpreter.h"

void PlaceOverMainWindow(const std::string& window) {
    SDL_Window* main = SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]);
    if (main == nullptr) {
        TkEvaluate({"::tk::PlaceWindow", window}, nullptr);
        return;
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(main, &x, &y);
    SDL_GetWindowSize(main, &width, &height);
    // Kept off the screen while it is measured and moved, so it never shows where Tk first puts it.
    TkEvaluate({"wm", "withdraw", window}, nullptr);
    TkEvaluate({"update", "idletasks"}, nullptr);
    std::string wanted;
    const int ownWidth = TkEvaluate({"winfo", "reqwidth", window}, &wanted) ? std::atoi(wanted.c_str()) : 0;
    const int ownHeight = TkEvaluate({"winfo", "reqheight", window}, &wanted) ? std::atoi(wanted.c_str()) : 0;
    const int left = std::max(0, x + (width - ownWidth) / 2);
    const int top = std::max(0, y + (height - ownHeight) / 3);
    TkEvaluate({"wm", "geometry", window, "+" + std::to_string(left) + "+" + std::to_string(top)}, nullptr);
    TkEvaluate({"wm", "deiconify", window}, nullptr);
}
