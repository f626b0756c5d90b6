// QDOpenGLView: the one view through which the interface is shown and its events enter. A view attaches
// to an SDL window its owner made with SDL_WINDOW_OPENGL (the main window, a menu window, a test); all
// views draw with one shared OpenGL 2.1 compatibility context, made current on the window drawn. The
// main window's view runs the 1 ms tick: it pumps the window system's events, drains the main-thread
// queue (platform/main_queue.h) and runs the idle work, inside one command bracket. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/toolkit/main_view_presence.h"
#include "gui/toolkit/view_event.h"

// Backing pixels per point and the view rectangles live in platform/backing_scale.h and
// gui/toolkit/view_rects.h; this view writes them on every drawing pass. Whether the pointer is in the
// main view and where it was last handed to the editor live in gui/toolkit/main_view_presence.h.

// GetTickCount at the last timer-driven redraw request; set to the current time on the first tick.
extern int32_t LastRedrawTick;
// The side panels' scroll bars' resting opacity: 0.5 when the settings file's "AppleShowScrollBars" is
// "Always", else 0; read by every view as it is made.
extern float ScrollBarIdleAlpha;
// The modifier flags of the previous modifier change.
extern uint64_t PreviousModifierFlags;
// GetTickCount of the last trackpad scroll offered to the side panels, and of the last wheel scroll of
// the time axis and of the pitch axis.
extern int32_t LastPanelWheelTick;
extern int32_t LastTimeScrollTick;
extern int32_t LastPitchScrollTick;

// Starts the window drag of the border area's window zones: stores the main window's frame afresh
// (StoredWindowFrame, platform/window_calls.h) and starts the editor's drag of kind 4. Nothing without
// a main view.
void BeginWindowDrag();

class QDOpenGLView {
public:
    // Called with each window event (SDL_WINDOWEVENT, SDL_QUIT) the tick pumps; the owner's to act on.
    using WindowEventHandler = void (*)(const SDL_Event& event);

    // Attaches to window as a view of menuWindowType (3 the main view, 0-2 the menu windows): makes or
    // shares the GL context (a message when none can be made), sets the fixed GL state and a swap
    // interval of 1, and reads ScrollBarIdleAlpha. The main view raises MainViewExists (the application's
    // listener to RequestMainViewRedraw's record marks it) and starts the tick, which hands window events to
    // onWindowEvent.
    QDOpenGLView(SDL_Window* window, int32_t menuWindowType, WindowEventHandler onWindowEvent);
    // Stops the tick and detaches; the last view deletes the shared context.
    ~QDOpenGLView();
    QDOpenGLView(const QDOpenGLView&) = delete;
    QDOpenGLView& operator=(const QDOpenGLView&) = delete;

    int32_t menuWindowType() const { return menuWindowType_; }
    SDL_Window* window() const { return window_; }

    // The drawing pass of the window system: inside a command bracket with message boxes deferred,
    // drawRectContents with forced 0.
    void drawRect();
    // The drawing pass: skipped while the application idles in its loop unless forced; measures the
    // backing scale (the main view sets RelayoutPending when it changes), writes the view rectangle,
    // draws the frame and swaps the buffers.
    void drawRectContents(int32_t forced);
    // Draws the main window's view at once; nothing off the main task or without a main view.
    static void redrawManually(int32_t forced);
    // The main window's view, or null.
    static QDOpenGLView* MainView();
    // The GL context every view shares, or null while no view exists. Other GL windows (the video
    // window) draw with it too, making it current on their own window and back.
    static SDL_GLContext SharedContext();

    // The main view's events while a modal dialog waits in a nested loop (the run-loop timers held):
    // keys and pointer events of our windows are dropped, as the dialog refuses them (they would run
    // as editor commands once it closed), and a window the window system asks to repaint is drawn, so
    // the main window does not stay black behind the dialog. Other window events wait for the tick.
    static void pumpWhileModal();

    // Marks the view for drawing; the tick draws a marked view.
    void setNeedsDisplay() { needsDisplay_ = true; }
    bool needsDisplay() const { return needsDisplay_; }

    // One tick of the main view: pumps events (each handler, and the owner's handling of a window event,
    // in a command bracket of its own), drains the main-thread queue in one bracket, runs timerFired and
    // then the drawing pass of every marked view.
    void tick();
    // The idle work of a tick, in the order of its steps, inside one command bracket.
    void timerFired();

    // The event entry; each handler runs inside a command bracket. A press goes to the editor as a
    // PressRecord; a release is offered to the menu bar, the popup menu, the side panels, the script
    // bindings and then the editor's deferred selection and the audition, in that order.
    void mouseDown(const ViewEvent& event);
    void rightMouseDown(const ViewEvent& event);
    void eitherMouseDown(const ViewEvent& event, int32_t button);
    void mouseUp(const ViewEvent& event);
    void mouseMoved(const ViewEvent& event);
    void mouseDragged(const ViewEvent& event);
    void mouseMovedOrDragged(const ViewEvent& event);
    void mouseEntered();
    void mouseExited();
    // Wheel and trackpad scrolls: zoom with Command, else the side panels first, then the time or pitch
    // axis.
    void scrollWheel(const ViewEvent& event);
    void magnifyWithEvent(const ViewEvent& event);
    // Keys: the main menu, a FepScript's shortcut, the scripts' key bindings, then the editor.
    void keyDown(const ViewEvent& event);
    void keyUp(const ViewEvent& event);
    void flagsChanged(const ViewEvent& event);
    // Dropped files (UTF-8 paths), queued for opening in order until the queue is full; always true.
    bool performDragOperation(const std::vector<std::string>& paths);
    // Hands one SDL pointer, wheel, key or drop event to its handler.
    void dispatchEvent(const SDL_Event& event);

private:
    void pumpEvents();

    SDL_Window* window_;
    SDL_GLContext savedGLContext_ = nullptr;
    int32_t menuWindowType_;
    WindowEventHandler onWindowEvent_;
    bool needsDisplay_ = false;
    bool firstTick_ = true;
    std::vector<std::string> droppedPaths_;
};
