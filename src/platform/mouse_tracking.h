// Following a press in the main view until it becomes a drag: a drag starts once the pointer has left a box of 4
// points (scaled to backing pixels) around the press point in either direction, or 0.2 s after the press, and it
// always starts at the press point. The state is process-wide (one main view) and main-thread; EndMouseTracking
// takes MouseStateMutex around the end of a drag. The editor hears of a drag's start and of the button going up
// through the mouse-tracking hooks it installs at start-up. Also the conversion of view lengths to backing pixels
// and hooks that callers of old still call.
#pragma once

#include <cstdint>

#include "platform/mutex.h"
#include "platform/window_handle.h"

// The press kind the main view records: a single click.
constexpr int32_t kPressKindSingleClick = 104;

struct MouseTrackingState {
    WindowHandle trackedView;  // the view of the last press
    bool isPressed;
    bool isDragging;
    int32_t pressX;            // the view's coordinates, as it reports them
    int32_t pressY;
    uint32_t pressTime100ths;  // GetTime100ths at the press
    int32_t pressKind;
};

extern MouseTrackingState MouseTracking;

// Guards the end of a drag against readers of the drag state on other threads.
extern MutexHandle MouseStateMutex;
// Creates MouseStateMutex when it is still null. Start-up, main thread.
void CreateMouseStateMutex();

// Records a press in the view at (x, y) of the kind: the press time is now; pressed, not dragging.
void BeginMouseTracking(WindowHandle view, int32_t x, int32_t y, int32_t pressKind);

// Whether a move of (dx, dy) from the press point, elapsed100ths after the press, starts a drag: true once
// |dx| >= ToBackingX(4) or |dy| >= ToBackingY(4), or 20 hundredths of a second have passed.
bool MoveStartsDrag(int64_t dx, int64_t dy, uint32_t elapsed100ths);

// Decides whether the pointer's move to (x, y) in the view starts a drag. A move reported by another view
// than the tracked one clears the press (not pressed, not dragging) and returns 0. When the press has
// just become a drag, calls the drag-started hook with the press point (y negated), the drag-start press
// kind (16 when Option is held, else 64), the view and the modifiers, and returns 1; a move while the
// drag runs calls the drag-moved hook; otherwise returns 0.
int32_t TrackMouseDrag(WindowHandle view, int32_t x, int32_t y, uint32_t modifiers);

// The button went up: not pressed, not dragging (the end of a drag under MouseStateMutex), then the
// tracking-ended hook (the editor clears its DragAction there).
void EndMouseTracking();

// The editor's side of mouse tracking; both run on the main thread, from the calls named above.
struct MouseTrackingHooks {
    // A press has just become a drag: the press point (x as reported, y negated), the drag-start press
    // kind (16 with Option held, otherwise 64), the view and the modifiers of the move.
    void (*dragStarted)(int32_t x, int32_t negatedY, uint32_t buttonState, WindowHandle view,
                        uint32_t modifiers);
    // The button went up (EndMouseTracking).
    void (*trackingEnded)();
    // The pointer moved while a drag runs (a TrackMouseDrag after the drag began).
    void (*dragMoved)();
};
// Installs the mouse-tracking hooks (every member set) and returns the ones
// they replace. Start-up, main thread.
MouseTrackingHooks SetMouseTrackingHooks(MouseTrackingHooks hooks);

// Forgets the press without touching the editor's DragAction; message boxes and dialogs call it before
// they show.
void ResetMouseTracking();

// A length in view points in backing-store pixels: BackingScaleX (BackingScaleY) times the length, plus
// 0.5, truncated toward zero. Any thread.
int32_t ToBackingX(int32_t points);
int32_t ToBackingY(int32_t points);

// Hooks that do nothing; their callers pass their values. Long operations call the busy-cursor pair;
// the fepping task calls AlertHook before it reports that it cannot be suspended; the editor's key
// handler calls EditorViewHook with the main view's handle and 4/3.
void BeginBusyCursor();
void EndBusyCursor();
void AlertHook();
void EditorViewHook(WindowHandle window, double value);
