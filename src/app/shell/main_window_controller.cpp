// The main window (see main_window_controller.h). Relies on SDL for the window, the main view of
// gui/main_opengl_view.h for drawing, events and the tick, and scripting/host/python_host.h to end the
// Tk loop. Main thread.
#include "app/shell/main_window_controller.h"

#include <SDL.h>

#include <memory>

#include "app/shell/startup_flags.h"
#include "gui/main_opengl_view.h"
#include "platform/main_window_slots.h"
#include "scripting/host/python_host.h"
#include "scripting/script_windows.h"

namespace {

constexpr int kMainWindowWidth = 960;
constexpr int kMainWindowHeight = 685;

bool quitRequested = false;
bool videoStarted = false;
std::unique_ptr<QDOpenGLView> mainView;

void HandleWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        RequestApplicationQuit();
        return;
    }
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            RequestApplicationQuit();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            AppIsActive = 1;
            SetScriptWindowsVisible(true, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Interim: focus moving to a script's own Tk window counts as leaving; the scripts' windows
            // and the in-window menus come with them.
            AppIsActive = 0;
            SetScriptWindowsVisible(false, true);
            HideCurrentTooltip();
            break;
        default:
            break;
    }
}

}  // namespace

bool CreateMainWindowController() {
    if (!videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoStarted = true;
    }
    SDL_Window* window = SDL_CreateWindow("Korvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kMainWindowWidth,
                                          kMainWindowHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
    if (window == nullptr) return false;
    MainWindowSlots[kMainWindowSlot] = WindowHandleFromSDL(window);
    mainView = std::make_unique<QDOpenGLView>(window, 3, HandleWindowEvent);
    return true;
}

void FreeMainWindowController() {
    if (MainWindowSlots[kMainWindowSlot] == 0) return;
    mainView.reset();
    SDL_DestroyWindow(SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]));
    MainWindowSlots[kMainWindowSlot] = 0;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
}

void RequestApplicationQuit() {
    quitRequested = true;
    TkQuitMainLoop();
}

bool ApplicationQuitRequested() { return quitRequested; }
