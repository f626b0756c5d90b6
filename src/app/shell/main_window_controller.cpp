// The main window and the view's tick (see main_window_controller.h). Relies on SDL for the window and
// its events, platform/timers.h for the tick, platform/main_queue.h for posted work, the command
// brackets of scripting/host/command_contexts.h and scripting/host/python_host.h to end the Tk loop.
// Main thread.
#include "app/shell/main_window_controller.h"

#include <SDL.h>

#include "app/shell/single_instance.h"
#include "app/shell/startup_flags.h"
#include "platform/main_queue.h"
#include "platform/main_window_slots.h"
#include "platform/timers.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/python_host.h"
#include "scripting/script_windows.h"

namespace {

constexpr uint32_t kViewTickTimerId = 4096;
constexpr uint32_t kViewTickMs = 1;
constexpr int kMainWindowWidth = 960;
constexpr int kMainWindowHeight = 685;

bool quitRequested = false;
bool videoStarted = false;

// A neutral background until the main view draws into the window.
void PaintBackground(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x2b, 0x2e, 0x33));
    SDL_UpdateWindowSurface(window);
}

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
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            PaintBackground(SDLWindowFromHandle(MainWindowSlots[kMainWindowSlot]));
            break;
        default:
            break;
    }
}

// The view's tick, a native command.
// Interim: only the window events, files handed over by a second korvo and the main-thread queue;
// drawing, idle work and script timers come with the main view.
void ViewTick(LoopTimer* /*timer*/, void* /*userData*/) {
    BeginAppCommand(true, false);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HandleWindowEvent(event);
    TakeHandedOverFiles();
    DrainMainQueue();
    EndAppCommand();
}

}  // namespace

bool CreateMainWindowController() {
    if (!videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoStarted = true;
    }
    SDL_Window* window = SDL_CreateWindow("Korvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kMainWindowWidth,
                                          kMainWindowHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) return false;
    MainWindowSlots[kMainWindowSlot] = WindowHandleFromSDL(window);
    PaintBackground(window);
    SetTimer(MainWindowSlots[kMainWindowSlot], kViewTickTimerId, kViewTickMs, ViewTick);
    return true;
}

void FreeMainWindowController() {
    if (MainWindowSlots[kMainWindowSlot] == 0) return;
    KillTimer(MainWindowSlots[kMainWindowSlot], kViewTickTimerId);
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
